// The Windows system calls on real pipes, files and standard handles: the end of a pipe is the
// end of the input, and each failure comes back as the errno value that other systems give.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "temp_directory.h"

namespace {

// Both ends of an anonymous pipe as C runtime descriptors, closed when still open at the end.
class PipeEnds {
public:
    PipeEnds() {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (CreatePipe(&read, &write, nullptr, 0) != 0) {
            reader = _open_osfhandle(reinterpret_cast<intptr_t>(read), _O_RDONLY | _O_BINARY);
            writer = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
        }
    }
    ~PipeEnds() {
        closeReader();
        closeWriter();
    }
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;
    PipeEnds(PipeEnds&&) = delete;
    PipeEnds& operator=(PipeEnds&&) = delete;

    [[nodiscard]] int readEnd() const { return reader; }
    [[nodiscard]] int writeEnd() const { return writer; }
    void closeReader() { closeOnce(reader); }
    void closeWriter() { closeOnce(writer); }

private:
    static void closeOnce(int& descriptor) {
        if (descriptor >= 0) {
            _close(descriptor);
            descriptor = -1;
        }
    }

    int reader = -1;
    int writer = -1;
};

TEST(WindowsPlatform, PipeWhoseWriterClosedEndsTheInput) {
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    ASSERT_TRUE(platform::writeAll(pipe.writeEnd(), "7\r\n", 3));
    pipe.closeWriter();
    std::array<char, 8> bytes{};
    EXPECT_EQ(platform::readSome(pipe.readEnd(), bytes.data(), bytes.size()), 3);
    EXPECT_EQ(std::string(bytes.data(), 3), "7\r\n");
    EXPECT_EQ(platform::readSome(pipe.readEnd(), bytes.data(), bytes.size()), 0);
}

TEST(WindowsPlatform, PipeWhoseReaderClosedIsABrokenPipe) {
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    pipe.closeReader();
    errno = 0;
    EXPECT_FALSE(platform::writeAll(pipe.writeEnd(), "Choice: ", 8));
    EXPECT_EQ(errno, EPIPE);
}

// A console program may be started with no standard input or output at all.
TEST(WindowsPlatform, MissingStandardHandleIsABadDescriptor) {
    const HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    std::array<char, 8> bytes{};
    errno = 0;
    const std::ptrdiff_t got =
        platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size());
    const int readError = errno;
    errno = 0;
    const bool written = platform::writeAll(platform::STANDARD_OUTPUT, "x", 1);
    const int writeError = errno;
    SetStdHandle(STD_INPUT_HANDLE, savedInput);
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(readError, EBADF);
    EXPECT_FALSE(written);
    EXPECT_EQ(writeError, EBADF);
}

// A file reads as it was written, CR LF and all, to its end; a missing one and a directory
// have nothing to read and are no failure.
TEST(WindowsPlatform, OpensFilesForReadingInBinary) {
    const TempDirectory directory;
    std::ofstream("contacts.txt", std::ios::binary) << "Ada Lovelace\r\n1815\n";
    CreateDirectoryA("folder", nullptr);
    const platform::OpenedFile file = platform::openForReading("contacts.txt");
    const int descriptor = file.descriptor;
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(file.failure, 0);
    std::string contents;
    std::array<char, 5> piece{};
    for (std::ptrdiff_t got = 0;
         (got = platform::readSome(descriptor, piece.data(), piece.size())) > 0;) {
        contents.append(piece.data(), static_cast<std::size_t>(got));
    }
    platform::closeFile(descriptor);
    EXPECT_EQ(contents, "Ada Lovelace\r\n1815\n");
    for (const char* nothing : {"missing.txt", "folder"}) {
        SCOPED_TRACE(nothing);
        const platform::OpenedFile none = platform::openForReading(nothing);
        EXPECT_EQ(none.descriptor, -1);
        EXPECT_EQ(none.failure, 0);
    }
}

// With every descriptor of the C runtime taken, the file cannot be told from a missing one by
// opening it; that is a failure to report, as on other systems.
TEST(WindowsPlatform, NoDescriptorLeftIsAFailure) {
    const TempDirectory directory;
    std::ofstream("contacts.txt", std::ios::binary) << "Ada Lovelace 1815 ada@x 555-1\n";
    std::vector<int> taken;
    for (int descriptor = 0; (descriptor = _open("contacts.txt", _O_RDONLY)) >= 0;) {
        taken.push_back(descriptor);
    }
    const int exhausted = errno;
    const platform::OpenedFile file = platform::openForReading("contacts.txt");
    for (const int open : taken) {
        _close(open);
    }
    // The C runtime says ENFILE for its own table being full.
    ASSERT_TRUE(exhausted == EMFILE || exhausted == ENFILE) << "errno " << exhausted;
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(file.failure, exhausted);
}

}  // namespace
