// The descriptor buffers, the input file and the standard streams' close where the system
// calls misbehave as no real file shows on demand: faults injected through the platform
// layer's table of calls, the same on every system.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "buffer_space.h"
#include "descriptor_buffers.h"
#include "descriptor_files.h"
#include "file_contents.h"
#include "injected_faults.h"
#include "input_file.h"
#include "temp_directory.h"

namespace {

using Sizes = std::vector<std::size_t>;

// A writer with an 8-byte buffer on a fresh file whose writes the test watches or disturbs.
class DescriptorWriterOnFile : public testing::Test {
public:
    DescriptorWriterOnFile(const DescriptorWriterOnFile&) = delete;
    DescriptorWriterOnFile& operator=(const DescriptorWriterOnFile&) = delete;

protected:
    DescriptorWriterOnFile() : descriptor(createFile("file")), writer(descriptor, space.get()) {}
    ~DescriptorWriterOnFile() override {
        if (!closed) {
            closeDescriptor(descriptor);
        }
    }

    const TempDirectory directory;
    const int descriptor;
    bool closed = false;  // by the writer
    InjectedFaults faults;
    Space space{8};
    DescriptorWriter writer;
};

// Output waits in the buffer until the buffer is full, and every write but the last one of a
// flush is of the whole buffer, whatever the pieces: none is larger, so a pipe of the buffer's
// size takes each at once. The bytes arrive whole, once and in order.
TEST_F(DescriptorWriterOnFile, WritesWholeBuffersAndNothingLarger) {
    ASSERT_GE(descriptor, 0);
    faults.recordWrites(descriptor);
    const auto writesAfter = [this](const std::string& piece) {
        EXPECT_EQ(writer.sputn(piece.data(), static_cast<std::streamsize>(piece.size())),
                  static_cast<std::streamsize>(piece.size()));
        return faults.writes();
    };

    EXPECT_EQ(writesAfter("abc"), Sizes{});
    EXPECT_EQ(writesAfter("defgh"), Sizes{}) << "an exactly full buffer is written early";
    EXPECT_EQ(writesAfter("ij"), Sizes{8});
    EXPECT_EQ(writesAfter("klmnopqr"), (Sizes{8, 8})) << "a write was not of the whole buffer";
    EXPECT_EQ(writer.sputc('s'), 's');
    EXPECT_EQ(faults.writes(), (Sizes{8, 8}));
    EXPECT_EQ(writer.pubsync(), 0);
    EXPECT_EQ(faults.writes(), (Sizes{8, 8, 3}));
    EXPECT_EQ(writer.pubsync(), 0);
    EXPECT_EQ(faults.writes(), (Sizes{8, 8, 3})) << "an empty buffer is written";
    EXPECT_EQ(writesAfter("tuvwxyzABCDEFGHIJKLM"), (Sizes{8, 8, 3, 8, 8}))
        << "a piece larger than the buffer is held or written whole";
    EXPECT_EQ(writer.pubsync(), 0);
    EXPECT_EQ(faults.writes(), (Sizes{8, 8, 3, 8, 8, 4}));
    EXPECT_EQ(contentsOf("file"), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM");
}

// A write that takes nothing and gives no reason would be retried for ever; it is an I/O
// error instead, whatever errno happens to hold.
TEST_F(DescriptorWriterOnFile, WriteThatTakesNothingIsAnIoError) {
    ASSERT_GE(descriptor, 0);
    faults.writeNothingOnce(descriptor);
    EXPECT_EQ(writer.sputn("abc", 3), 3);
    EXPECT_EQ(writer.pubsync(), -1);
    EXPECT_EQ(writer.error(), EIO);
    EXPECT_EQ(writer.pubsync(), -1) << "written again after the failure";
    EXPECT_EQ(contentsOf("file"), "");
}

// The insertion that meets the failed write reports it, and from then on nothing is taken,
// not even what would fit in the buffer.
TEST_F(DescriptorWriterOnFile, RefusesAllOutputOnceAWriteFailed) {
    ASSERT_GE(descriptor, 0);
    faults.failWrites(descriptor, ENOSPC);
    {
        SCOPED_TRACE("failing while the buffer is drained");
        EXPECT_EQ(writer.sputn("abc", 3), 3);
        EXPECT_EQ(writer.error(), 0);
        EXPECT_LT(writer.sputn("defghi", 6), 6);
        EXPECT_EQ(writer.error(), ENOSPC);
        EXPECT_EQ(writer.sputn("x", 1), 0);
        EXPECT_EQ(writer.sputc('x'), std::char_traits<char>::eof());
        EXPECT_EQ(writer.pubsync(), -1);
        EXPECT_EQ(writer.error(), ENOSPC);
    }
    {
        SCOPED_TRACE("failing in a direct write");
        DescriptorWriter direct(descriptor, space.get());
        EXPECT_EQ(direct.sputn("abcdefghi", 9), 0);
        EXPECT_EQ(direct.error(), ENOSPC);
        EXPECT_EQ(direct.sputc('x'), std::char_traits<char>::eof());
    }
    {
        SCOPED_TRACE("failing when a single character meets a full buffer");
        Space small(2);
        DescriptorWriter single(descriptor, small.get());
        EXPECT_EQ(single.sputc('a'), 'a');
        EXPECT_EQ(single.sputc('b'), 'b');
        EXPECT_EQ(single.sputc('c'), std::char_traits<char>::eof());
        EXPECT_EQ(single.sputn("d", 1), 0);
        EXPECT_EQ(single.error(), ENOSPC);
    }
    {
        SCOPED_TRACE("through a stream");
        DescriptorWriter streamed(descriptor, space.get());
        std::ostream out(&streamed);
        out << "Choice: " << std::flush;
        EXPECT_TRUE(out.bad());
    }
    EXPECT_EQ(contentsOf("file"), "");
}

struct CloseCase {
    const char* name;
    const char* written;
    int writeError;  // every write fails with it, or 0
    int closeError;  // the close fails with it, or 0
    int reported;    // the writer's error afterwards
};

void PrintTo(const CloseCase& test, std::ostream* out) { *out << test.name; }

class DescriptorWriterClose : public DescriptorWriterOnFile,
                              public testing::WithParamInterface<CloseCase> {};

// Closing sends what is buffered and closes the descriptor, whether that write worked or not;
// a failing close is a failed write, except EBADF when nothing was written: no output was lost
// then. The first error found stays the one reported. Nothing is taken after the close.
TEST_P(DescriptorWriterClose, ReportsAFailingCloseLikeAFailedWrite) {
    const CloseCase& test = GetParam();
    ASSERT_GE(descriptor, 0);
    if (test.writeError != 0) {
        faults.failWrites(descriptor, test.writeError);
    }
    if (test.closeError != 0) {
        faults.failClose(descriptor, test.closeError);
    }
    writer.sputn(test.written, static_cast<std::streamsize>(std::strlen(test.written)));
    // A value left in errno from before is not the close's.
    errno = EACCES;
    EXPECT_EQ(writer.close(), test.reported == 0);
    closed = true;
    EXPECT_EQ(writer.error(), test.reported);
    EXPECT_EQ(faults.closes(), std::vector<int>{descriptor}) << "the descriptor was left open";
    EXPECT_EQ(writer.close(), test.reported == 0) << "a second close changed the outcome";
    EXPECT_EQ(faults.closes(), std::vector<int>{descriptor}) << "closed twice";
    EXPECT_EQ(writer.sputc('x'), std::char_traits<char>::eof()) << "taken after the close";
    EXPECT_EQ(writer.sputn("xyz", 3), 0) << "taken after the close";
    EXPECT_EQ(writer.sputn("", 0), 0);
    EXPECT_EQ(writer.sputn(std::string(20, 'x').data(), 20), 0) << "taken after the close";
    EXPECT_EQ(writer.error(), test.reported) << "a write after the close changed the outcome";
    EXPECT_EQ(writer.pubsync(), -1);
    EXPECT_EQ(contentsOf("file"), test.writeError == 0 ? test.written : "");
}

const std::vector<CloseCase> CLOSE_CASES = {
    {"a close that works", "Choice: ", 0, 0, 0},
    {"nothing written, a close that works", "", 0, 0, 0},
    {"an error that shows at the close", "Choice: ", 0, EIO, EIO},
    {"a quota exceeded at the close", "Choice: ", 0, ENOSPC, ENOSPC},
    {"not open, nothing written", "", 0, EBADF, 0},
    {"not open after writing", "Choice: ", 0, EBADF, EBADF},
    {"a write error, then a close that works", "Choice: ", ENOSPC, 0, ENOSPC},
    {"a write error, then a failing close", "Choice: ", ENOSPC, EIO, ENOSPC},
    // The descriptor is closed all the same, and what was written had reached the system.
    {"a close that a signal interrupts", "Choice: ", 0, EINTR, 0},
};

INSTANTIATE_TEST_SUITE_P(Close, DescriptorWriterClose, testing::ValuesIn(CLOSE_CASES));

struct OpenFailure {
    int error;
    bool reported;  // false: the file reads as empty, without a failure
};

// A file that is missing or that this user may not open is an empty one; any other failure
// to open it is a failure, with its errno.
TEST(InputFile, OpenFailsQuietlyOnlyWhenThereIsNothingToRead) {
    const TempDirectory directory;
    std::ofstream("regular") << "Ada Lovelace 1815 ada@x 555-1\n";
    const std::vector<OpenFailure> failures = {
        {ENOENT, false}, {EACCES, false}, {EPERM, false},   {EMFILE, true},        {ENOMEM, true},
        {EIO, true},     {ELOOP, false},  {ENOTDIR, false}, {ENAMETOOLONG, false},
    };
    for (const OpenFailure& failure : failures) {
        SCOPED_TRACE(std::strerror(failure.error));
        InjectedFaults faults;
        faults.failOpen(failure.error);
        InputFile file("regular");
        EXPECT_EQ(file.stream().bad(), failure.reported);
        EXPECT_EQ(file.error(), failure.reported ? failure.error : 0);
        EXPECT_EQ(file.stream().get(), std::char_traits<char>::eof());
    }
}

}  // namespace
