#include "descriptor_buffers.h"
#include "diagnostic.h"
#include "exit_status.h"
#include "input_file.h"
#include "standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "buffer_space.h"
#include "descriptor_files.h"
#include "descriptor_limit.h"
#include "descriptor_redirect.h"
#include "error_capture.h"
#include "file_contents.h"
#include "injected_faults.h"
#include "interruptions.h"
#include "pipe_ends.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// The CPU time the calling thread has used.
std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Output into a pipe that is read slowly waits whenever the pipe is full: through writes
// that would block on a non-blocking pipe, through interrupted writes on a blocking one, and
// through the short writes of both. Every byte arrives once, in order.
TEST(DescriptorWriter, WaitsForASlowReaderAndSendsEveryByteOnce) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking pipe" : "blocking pipe, interrupted");
        int ends[2] = {-1, -1};
        ASSERT_TRUE(makePipe(ends));
        if (nonBlocking) {
            setNonBlocking(ends[1]);
        }
        std::string received;
        std::thread reader = uninterruptedThread([&received, source = ends[0]] {
            std::array<char, 4096> piece{};
            for (;;) {
                std::this_thread::sleep_for(1ms);
                const ssize_t got = read(source, piece.data(), piece.size());
                if (got <= 0) {
                    break;
                }
                received.append(piece.data(), static_cast<std::size_t>(got));
            }
        });
        std::minstd_rand random(7);
        std::string sent;
        {
            const Interruptions interruptions;
            Space space(DESCRIPTOR_BUFFER_SIZE);
            DescriptorWriter writer(ends[1], space.get());
            std::ostream out(&writer);
            while (sent.size() < (std::size_t{1} << 20)) {
                const std::string piece = randomLetters(1 + random() % 100'000, random);
                out << piece;
                sent += piece;
            }
            out.flush();
            EXPECT_TRUE(out.good());
            EXPECT_EQ(writer.error(), 0) << std::strerror(writer.error());
        }
        close(ends[1]);
        reader.join();
        close(ends[0]);
        EXPECT_EQ(received.size(), sent.size());
        EXPECT_TRUE(received == sent) << "the bytes that arrived differ from those written";
    }
}

// Lines typed one at a time reach the reader as each arrives, not when the typist stops,
// whether the descriptor blocks or not and however often the wait is interrupted. Waiting
// for them costs next to no processor time.
TEST(DescriptorReader, HandsOverEachLineAsItArrivesWithoutSpinning) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking descriptor" : "blocking descriptor");
        int ends[2] = {-1, -1};
        ASSERT_TRUE(makePipe(ends));
        if (nonBlocking) {
            setNonBlocking(ends[0]);
        }
        std::atomic<int> answered{0};
        std::atomic<bool> waitedInVain{false};
        // Types each line after a pause, then waits until the reader has it.
        std::thread typist = uninterruptedThread([&, target = ends[1]] {
            int lines = 0;
            for (const char* line : {"7\n", "8\n"}) {
                std::this_thread::sleep_for(100ms);
                EXPECT_EQ(write(target, line, 2), 2);
                ++lines;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (answered < lines && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                if (answered < lines) {
                    waitedInVain = true;
                    break;
                }
            }
            close(target);
        });
        std::istream in(nullptr);
        Space space(DESCRIPTOR_BUFFER_SIZE);
        DescriptorReader reader(ends[0], space.get(), in);
        in.rdbuf(&reader);
        std::vector<int> numbers;
        std::chrono::nanoseconds processor{};
        std::chrono::nanoseconds elapsed{};
        {
            const Interruptions interruptions;
            const auto startCpu = threadCpuTime();
            const auto start = std::chrono::steady_clock::now();
            for (int number = 0; in >> number;) {
                numbers.push_back(number);
                ++answered;
            }
            processor = threadCpuTime() - startCpu;
            elapsed = std::chrono::steady_clock::now() - start;
        }
        typist.join();
        close(ends[0]);
        EXPECT_FALSE(waitedInVain) << "a typed line reached the reader only at the end";
        EXPECT_EQ(numbers, (std::vector<int>{7, 8}));
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad()) << "failed with " << std::strerror(reader.error());
        EXPECT_LT(processor * 2, elapsed) << "the reader spun while it waited";
    }
}

// A wait that itself fails is a failure with its errno, not a reason to try again for ever.
TEST(DescriptorStreams, WaitThatFailsIsAFailure) {
#ifdef ADDRESSBOOK_SANITIZED
    GTEST_SKIP() << "the sanitizers' own checks need free descriptors";
#endif
    int ends[2] = {-1, -1};
    ASSERT_TRUE(makePipe(ends));
    setNonBlocking(ends[0]);
    setNonBlocking(ends[1]);
    // Fills the pipe, so that a write has to wait as well as a read.
    const std::string piece(4096, 'x');
    while (write(ends[1], piece.data(), piece.size()) > 0) {
    }
    std::istream in(nullptr);
    Space inputSpace(8);
    DescriptorReader reader(ends[0], inputSpace.get(), in);
    in.rdbuf(&reader);
    Space outputSpace(DESCRIPTOR_BUFFER_SIZE);
    DescriptorWriter writer(ends[1], outputSpace.get());
    int readFailure = 0;
    int writeFailure = 0;
    {
        // poll fails with EINVAL for any set of descriptors larger than the limit.
        const DescriptorLimit limit(0);
        writer.sputn(piece.data(), static_cast<std::streamsize>(piece.size()));
        writer.pubsync();
        writeFailure = writer.error();
        // What the pipe holds is read until it is used up and a wait is needed.
        in.ignore(std::numeric_limits<std::streamsize>::max());
        readFailure = reader.error();
    }
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(readFailure, EINVAL);
    EXPECT_EQ(writeFailure, EINVAL);
    close(ends[0]);
    close(ends[1]);
}

// A wait that finds the descriptor not open, or an error on it, ends the read or the write as
// a failure with the errno that says so. After an error the call is tried once more, to name
// it; one that would still have to wait is an I/O error, not a reason to wait or try again
// for ever.
TEST(DescriptorStreams, ErrorSeenWhileWaitingIsAFailure) {
#ifdef __APPLE__
    GTEST_SKIP() << "macOS waits with select, which reports an error as readiness";
#endif
    struct WaitCase {
        short events;
        int error;
    };
    for (const WaitCase test : {WaitCase{POLLNVAL, EBADF}, WaitCase{POLLERR, EIO},
                                WaitCase{static_cast<short>(POLLERR | POLLHUP), EIO}}) {
        SCOPED_TRACE(testing::Message() << "poll events " << test.events);
        int empty[2] = {-1, -1};
        int full[2] = {-1, -1};
        ASSERT_TRUE(makePipe(empty));
        ASSERT_TRUE(makePipe(full));
        setNonBlocking(empty[0]);
        setNonBlocking(full[1]);
        const std::string piece(4096, 'x');
        while (write(full[1], piece.data(), piece.size()) > 0) {
        }
        std::istream in(nullptr);
        Space inputSpace(8);
        DescriptorReader reader(empty[0], inputSpace.get(), in);
        in.rdbuf(&reader);
        Space outputSpace(8);
        DescriptorWriter writer(full[1], outputSpace.get());
        {
            InjectedFaults faults;
            faults.answerWaits(test.events);
            EXPECT_EQ(in.get(), std::char_traits<char>::eof());
            EXPECT_EQ(writer.sputn(piece.data(), 16), 0);
        }
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(reader.error(), test.error);
        EXPECT_EQ(writer.error(), test.error);
        for (const int descriptor : {empty[0], empty[1], full[0], full[1]}) {
            close(descriptor);
        }
    }
}

// A wait that says the descriptor is ready when the read still finds nothing, as a wake-up
// that another reader beat to the input does, is no error: the read waits again until the
// input comes.
TEST(DescriptorStreams, ReadinessWithNothingToReadIsWaitedAgain) {
#ifdef __APPLE__
    GTEST_SKIP() << "macOS waits with select, which this test's fake does not answer";
#endif
    int ends[2] = {-1, -1};
    ASSERT_TRUE(makePipe(ends));
    setNonBlocking(ends[0]);
    std::istream in(nullptr);
    Space space(8);
    DescriptorReader reader(ends[0], space.get(), in);
    in.rdbuf(&reader);
    int got = 0;
    {
        InjectedFaults faults;
        faults.answerWaits(POLLIN);
        std::thread typist([target = ends[1]] {
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(write(target, "7", 1), 1);
        });
        got = in.get();
        typist.join();
    }
    EXPECT_EQ(got, '7');
    EXPECT_FALSE(in.bad()) << std::strerror(reader.error());
    close(ends[0]);
    close(ends[1]);
}

// A file larger than 2 GiB, which a 32-bit system opens only with 64-bit file offsets, reads
// like any other. It is sparse: the hole after its first record takes no disk space.
TEST(InputFile, ReadsAFileLargerThanTwoGibibytes) {
    static_assert(sizeof(off_t) == 8, "files are opened with 64-bit offsets");
    const TempDirectory directory;
    const std::string record = "Ada Lovelace 1815 ada@x 555-1\n";
    std::ofstream("large") << record;
    if (truncate("large", off_t{3} << 30) != 0) {
        GTEST_SKIP() << "this file system cannot hold a sparse 3 GiB file: "
                     << std::strerror(errno);
    }
    InputFile file("large", 64);
    std::string start(record.size(), '\0');
    file.stream().read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(file.error(), 0) << std::strerror(file.error());
    EXPECT_FALSE(file.stream().bad());
    EXPECT_EQ(start, record);
}

// A large read gathers what arrives in several short pieces, until the input ends.
TEST(DescriptorReader, LargeReadTakesEveryPieceUntilTheEnd) {
    int ends[2] = {-1, -1};
    ASSERT_TRUE(makePipe(ends));
    std::minstd_rand random(3);
    const std::string sent = randomLetters(10'000, random);
    std::thread typist([&sent, target = ends[1]] {
        for (std::size_t start = 0; start < sent.size(); start += 1000) {
            std::this_thread::sleep_for(5ms);
            EXPECT_EQ(write(target, sent.data() + start, 1000), 1000);
        }
        close(target);
    });
    std::istream in(nullptr);
    Space space(16);
    DescriptorReader reader(ends[0], space.get(), in);
    in.rdbuf(&reader);
    std::string received(sent.size() + 1, '\0');
    in.read(received.data(), static_cast<std::streamsize>(received.size()));
    typist.join();
    close(ends[0]);
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sent.size()));
    received.pop_back();
    EXPECT_TRUE(received == sent) << "the bytes read differ from those written";
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.bad());
}

// A read error is not the end of the input: the stream goes bad and keeps the errno. Nothing
// is read after it, even once the descriptor has input waiting.
TEST(DescriptorReader, ReadErrorMakesTheStreamBadAndEndsItsInputForGood) {
    const int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::istream in(nullptr);
    Space space(4);
    DescriptorReader reader(descriptor, space.get(), in);
    in.rdbuf(&reader);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(reader.error(), EISDIR);

    int ends[2] = {-1, -1};
    ASSERT_TRUE(makePipe(ends));
    ASSERT_EQ(write(ends[1], "7\n", 2), 2);
    close(ends[1]);
    ASSERT_EQ(dup2(ends[0], descriptor), descriptor);
    close(ends[0]);
    in.clear();
    std::array<char, 8> bytes{};
    in.read(bytes.data(), bytes.size());
    EXPECT_EQ(in.gcount(), 0);
    in.clear();
    std::string token;
    EXPECT_FALSE(in >> token);
    EXPECT_EQ(reader.error(), EISDIR);
    EXPECT_EQ(read(descriptor, bytes.data(), bytes.size()), 2) << "input read after the error";
    close(descriptor);
}

// Once the output that asks the questions has failed, nobody sees them: the reader reads
// nothing more, and the input is left where it was.
TEST(DescriptorReader, ReadsNothingOnceItsPromptsCannotBeWritten) {
    const TempDirectory directory;
    const int full = createFile("output");
    ASSERT_GE(full, 0);
    InjectedFaults faults;
    faults.failWrites(full, ENOSPC);
    int ends[2] = {-1, -1};
    ASSERT_TRUE(makePipe(ends));
    ASSERT_EQ(write(ends[1], "7\n", 2), 2);
    Space outputSpace(DESCRIPTOR_BUFFER_SIZE);
    DescriptorWriter writer(full, outputSpace.get());
    std::ostream out(&writer);
    std::istream in(nullptr);
    Space inputSpace(DESCRIPTOR_BUFFER_SIZE);
    DescriptorReader reader(ends[0], inputSpace.get(), in, &writer);
    in.rdbuf(&reader);
    in.tie(&out);

    out << "Choice: ";
    std::string answer;
    EXPECT_FALSE(in >> answer);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(writer.error(), ENOSPC);
    EXPECT_FALSE(in.bad());
    EXPECT_EQ(reader.error(), 0);
    close(ends[1]);
    std::array<char, 4> left{};
    EXPECT_EQ(read(ends[0], left.data(), left.size()), 2) << "the typed line was consumed";
    close(ends[0]);
    close(full);
}

// A file is open only while its InputFile lives; one that reads as empty is not kept open.
TEST(InputFile, KeepsNoDescriptorItDoesNotRead) {
    const TempDirectory directory;
    std::ofstream("regular") << "Ada Lovelace 1815 ada@x 555-1\n";
    mkdir("directory", 0700);
    InjectedFaults faults;
    for (const char* name : {"regular", "directory", "missing"}) {
        SCOPED_TRACE(name);
        const int before = lowestFreeDescriptor();
        {
            const InputFile file(name);
            if (std::string(name) != "regular") {
                EXPECT_EQ(lowestFreeDescriptor(), before) << "left open while it is read";
            }
        }
        EXPECT_EQ(lowestFreeDescriptor(), before) << "left open after it was read";
    }
    // A failed fstat is reported with its own errno, whichever it is.
    for (const int error : {EIO, EOVERFLOW}) {
        SCOPED_TRACE(std::strerror(error));
        faults.failFstat(error);
        const int before = lowestFreeDescriptor();
        InputFile file("regular");
        EXPECT_TRUE(file.stream().bad());
        EXPECT_EQ(file.error(), error);
        EXPECT_EQ(lowestFreeDescriptor(), before) << "left open after a failed fstat";
    }
}

// The diagnostic is one whole line, however long what failed is, with the system's text
// for every errno, the smallest included.
TEST(ReportFailure, WritesOneWholeLine) {
    const TempDirectory directory;
    for (std::size_t length = 0; length <= 1100; ++length) {
        SCOPED_TRACE(length);
        const std::string what(length, 'w');
        {
            const ErrorCapture errors;
            reportFailure(what, length % 2 == 0 ? 0 : ENOSPC);
        }
        ASSERT_EQ(
            contentsOf("errors"),
            "addressbook: " + what + (length % 2 == 0 ? "" : ": No space left on device") + "\n");
    }
    {
        const ErrorCapture errors;
        reportFailure("cannot read contacts.txt", EPERM);
    }
    EXPECT_EQ(contentsOf("errors"),
              "addressbook: cannot read contacts.txt: Operation not permitted\n");
}

// Standard output still in its buffer goes out before the diagnostic, in the order written.
TEST(ReportFailure, ComesAfterEverythingWrittenBefore) {
    const TempDirectory directory;
    {
        const ErrorCapture errors;
        Space space(DESCRIPTOR_BUFFER_SIZE);
        DescriptorWriter writer(errors.file(), space.get());
        std::streambuf* const saved = std::cout.rdbuf(&writer);
        std::cout << "\n- Loading contacts -----\n";
        reportFailure("out of memory", 0);
        std::cout.rdbuf(saved);
    }
    EXPECT_EQ(contentsOf("errors"), "\n- Loading contacts -----\naddressbook: out of memory\n");
}

// How the standard streams of a StandardStreams test are arranged.
enum class Stream {
    Pipe,         // holding "7\n"
    Directory,    // every read fails with EISDIR
    File,         // a regular file
    Full,         // a file every write to which fails with ENOSPC
    FailedClose,  // a file whose close fails with EIO
};

struct StreamsCase {
    const char* name;
    Stream input;
    Stream output;
    int status;
    std::string diagnostic;
};

void PrintTo(const StreamsCase& test, std::ostream* out) { *out << test.name; }

int openStream(Stream stream) {
    int ends[2] = {-1, -1};
    switch (stream) {
        case Stream::Pipe:
            if (!makePipe(ends)) {
                return -1;
            }
            EXPECT_EQ(write(ends[1], "7\n", 2), 2);
            close(ends[1]);
            return ends[0];
        case Stream::Directory:
            return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        case Stream::File:
        case Stream::Full:
        case Stream::FailedClose:
            return createFile("output");
    }
    return -1;
}

class StandardStreamsRun : public testing::TestWithParam<StreamsCase> {};

// For its lifetime StandardStreams reads descriptor 0 and writes descriptor 1; afterwards the
// streams are what they were. The prompt goes out before the read, and nothing is read once
// it could not be written. At the end standard output is closed, and nothing more is taken;
// the exit status is 0, or 1 with the diagnostic of the failure that came first: a read error
// stops all reading, so a write error can only follow it.
TEST_P(StandardStreamsRun, OwnsTheStandardStreamsAndReportsTheFirstFailure) {
    const StreamsCase& test = GetParam();
    const TempDirectory directory;
    const int input = openStream(test.input);
    const int output = openStream(test.output);
    ASSERT_GE(input, 0);
    ASSERT_GE(output, 0);
    std::streambuf* const inputBefore = std::cin.rdbuf();
    std::streambuf* const outputBefore = std::cout.rdbuf();
    std::streambuf* inputDuring = nullptr;
    std::streambuf* outputDuring = nullptr;
    std::string token;
    int status = -1;
    {
        const ErrorCapture errors;
        const DescriptorRedirect standardInput(STDIN_FILENO, input);
        const DescriptorRedirect standardOutput(STDOUT_FILENO, output);
        InjectedFaults faults;
        if (test.output == Stream::Full) {
            faults.failWrites(STDOUT_FILENO, ENOSPC);
        }
        if (test.output == Stream::FailedClose) {
            faults.failClose(STDOUT_FILENO, EIO);
        }
        {
            StandardStreams console;
            inputDuring = std::cin.rdbuf();
            outputDuring = std::cout.rdbuf();
            std::cout << "Choice: ";
            std::cin >> token;
            status = exitStatus(console);
            std::cout << "after" << std::flush;
        }
    }
    std::cin.clear();
    std::cout.clear();
    const bool outputWorks = test.output != Stream::Full;
    const bool answered = test.input == Stream::Pipe && outputWorks;
    std::array<char, 4> left{};
    const ssize_t unread = test.input == Stream::Pipe ? read(input, left.data(), left.size()) : 0;
    close(input);
    close(output);
    EXPECT_EQ(status, test.status);
    EXPECT_EQ(contentsOf("errors"), test.diagnostic);
    EXPECT_EQ(contentsOf("output"), outputWorks ? "Choice: " : "") << "written after the close";
    EXPECT_EQ(token, answered ? "7" : "");
    EXPECT_EQ(unread, test.input == Stream::Pipe && !answered ? 2 : 0)
        << "read although the prompt could not be written";
    EXPECT_NE(inputDuring, inputBefore);
    EXPECT_NE(outputDuring, outputBefore);
    EXPECT_EQ(std::cin.rdbuf(), inputBefore);
    EXPECT_EQ(std::cout.rdbuf(), outputBefore);
}

const std::vector<StreamsCase> STREAMS_CASES = {
    {"both work", Stream::Pipe, Stream::File, 0, ""},
    {"output fails", Stream::Pipe, Stream::Full, 1,
     "addressbook: cannot write standard output: No space left on device\n"},
    {"closing output fails", Stream::Pipe, Stream::FailedClose, 1,
     "addressbook: cannot write standard output: Input/output error\n"},
    {"input fails", Stream::Directory, Stream::File, 1,
     "addressbook: cannot read standard input: Is a directory\n"},
    {"input fails, then closing output", Stream::Directory, Stream::FailedClose, 1,
     "addressbook: cannot read standard input: Is a directory\n"},
    {"output fails before input is read", Stream::Directory, Stream::Full, 1,
     "addressbook: cannot write standard output: No space left on device\n"},
};

INSTANTIATE_TEST_SUITE_P(Streams, StandardStreamsRun, testing::ValuesIn(STREAMS_CASES));

}  // namespace
