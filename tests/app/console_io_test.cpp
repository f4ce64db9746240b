#include "console_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "file_contents.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// Pieces of every size around the buffers' ends, from single characters to several buffers,
// must leave and come back byte for byte, through both the buffered and the direct paths.
TEST(DescriptorStreams, CarryEveryByteAcrossBufferEnds) {
    const TempDirectory directory;
    std::vector<std::string> pieces;
    std::string expected;
    for (const std::size_t size : {1U, 2U, 100U, 4095U, 65535U, 65536U, 65537U, 3U, 200001U, 7U}) {
        std::string piece(size, ' ');
        for (std::size_t i = 0; i < size; ++i) {
            piece[i] = static_cast<char>('a' + (i + pieces.size()) % 26);
        }
        expected += piece + '\n';
        pieces.push_back(std::move(piece));
    }
    {
        const int descriptor = open("file", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        DescriptorWriter writer(descriptor);
        std::ostream out(&writer);
        for (const std::string& piece : pieces) {
            out << piece;
            out.put('\n');
        }
        out.flush();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(writer.error(), 0);
        close(descriptor);
    }
    ASSERT_TRUE(contentsOf("file") == expected) << "the written file differs";

    InputFile lines("file");
    std::size_t index = 0;
    for (std::string line; std::getline(lines.stream(), line); ++index) {
        ASSERT_LT(index, pieces.size());
        EXPECT_TRUE(line == pieces[index]) << "line " << index << " differs";
    }
    EXPECT_EQ(index, pieces.size());
    EXPECT_FALSE(lines.stream().bad());

    InputFile whole("file");
    std::string again(expected.size(), '\0');
    again[0] = static_cast<char>(whole.stream().get());
    whole.stream().read(&again[1], static_cast<std::streamsize>(expected.size() - 1));
    EXPECT_EQ(whole.stream().gcount(), static_cast<std::streamsize>(expected.size() - 1));
    EXPECT_TRUE(again == expected) << "the file read back in one piece differs";
}

void ignoreSignal(int /*signal*/) {}

// Interrupts the thread that creates it every few milliseconds with SIGALRM, without
// restarting interrupted calls, until destroyed.
class Interruptions {
public:
    Interruptions() {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        sigaction(SIGALRM, &action, &saved);
        const itimerval every{{0, 2000}, {0, 2000}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~Interruptions() {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &saved, nullptr);
    }
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;
    Interruptions(Interruptions&&) = delete;
    Interruptions& operator=(Interruptions&&) = delete;

private:
    struct sigaction saved {};
};

// Starts a thread, with SIGALRM blocked in it so that only the reading thread is interrupted,
// that writes each line into the pipe after a pause, then closes it.
std::thread lateWriter(int descriptor, std::vector<std::string> lines) {
    sigset_t alarm{};
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t previous{};
    pthread_sigmask(SIG_BLOCK, &alarm, &previous);
    std::thread writer([descriptor, lines = std::move(lines)] {
        for (const std::string& line : lines) {
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(write(descriptor, line.data(), line.size()),
                      static_cast<ssize_t>(line.size()));
        }
        close(descriptor);
    });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return writer;
}

// A read that would block, or that a signal interrupts, waits for the input instead of
// failing, so no typed line is lost.
TEST(DescriptorReader, WaitsThroughInterruptionsAndEmptyNonBlockingReads) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking descriptor" : "blocking descriptor");
        int ends[2] = {-1, -1};
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        if (nonBlocking) {
            fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        }
        std::thread writer = lateWriter(ends[1], {"7\n", "8\n"});
        std::istream in(nullptr);
        DescriptorReader reader(ends[0], in);
        in.rdbuf(&reader);
        int first = 0;
        int second = 0;
        int third = 0;
        {
            const Interruptions interruptions;
            in >> first >> second;
            in >> third;
        }
        writer.join();
        EXPECT_EQ(first, 7);
        EXPECT_EQ(second, 8);
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad()) << "failed with " << std::strerror(reader.error());
        close(ends[0]);
    }
}

// Once the output that asks the questions has failed, nobody sees them: the reader reads
// nothing more, and the input is left where it was.
TEST(DescriptorReader, ReadsNothingOnceItsPromptsCannotBeWritten) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(write(ends[1], "7\n", 2), 2);
    DescriptorWriter writer(full);
    std::ostream out(&writer);
    std::istream in(nullptr);
    DescriptorReader reader(ends[0], in, &writer);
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

}  // namespace
