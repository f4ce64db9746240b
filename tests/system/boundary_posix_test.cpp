// The descriptor buffers and the input file over a POSIX system's pipes, files and
// descriptor limits, waiting with poll and with select.
#ifndef _WIN32
#include "descriptor_buffers.h"
#include "input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>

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
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "buffer_space.h"
#include "descriptor_files.h"
#include "descriptor_limit.h"
#include "injected_faults.h"
#include "interruptions.h"
#include "pipe_ends.h"
#include "platform.h"
#include "pseudo_terminal.h"
#include "system_calls_posix.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// The two ways of waiting, each tried where a test is about waiting.
const bool WAIT_WITH_SELECT[] = {false, true};

const char* waitName(bool select) { return select ? "waiting with select" : "waiting with poll"; }

// How a pipe end of a test is set up: blocking, or non-blocking and waited for one way.
struct PipeEndCase {
    const char* name;
    bool nonBlocking;
    bool select;
};

const PipeEndCase PIPE_END_CASES[] = {
    {"blocking, interrupted", false, false},
    {"non-blocking, waiting with poll", true, false},
    {"non-blocking, waiting with select", true, true},
};

// Output into a pipe that is read slowly waits whenever the pipe is full: through writes
// that would block on a non-blocking pipe, through interrupted writes on a blocking one, and
// through the short writes of both. Every byte arrives once, in order.
TEST(DescriptorWriter, WaitsForASlowReaderAndSendsEveryByteOnce) {
    for (const PipeEndCase& test : PIPE_END_CASES) {
        SCOPED_TRACE(test.name);
        int ends[2] = {-1, -1};
        ASSERT_TRUE(makePipe(ends));
        if (test.nonBlocking) {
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
            InjectedFaults faults;
            faults.waitWithSelect(test.select);
            const Interruptions interruptions;
            Space space(DESCRIPTOR_BUFFER_SIZE);
            DescriptorOutput out(ends[1], space.get());
            while (sent.size() < (std::size_t{1} << 20)) {
                const std::string piece = randomLetters(1 + random() % 100'000, random);
                out << piece;
                sent += piece;
            }
            out.flush();
            EXPECT_TRUE(out.good());
            EXPECT_EQ(out.error(), 0) << std::strerror(out.error());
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
// for them makes a call only when something happened: a line came, the input ended, or a
// signal interrupted the wait; one that tries again without that spins.
TEST(DescriptorReader, HandsOverEachLineAsItArrivesWithoutSpinning) {
    for (const PipeEndCase& test : PIPE_END_CASES) {
        SCOPED_TRACE(test.name);
        int ends[2] = {-1, -1};
        ASSERT_TRUE(makePipe(ends));
        if (test.nonBlocking) {
            setNonBlocking(ends[0]);
        }
        std::atomic<int> answered{0};
        std::atomic<bool> waitedInVain{false};
        const char* const lines[] = {"7\n", "8\n"};
        // Types each line after a pause, then waits until the reader has it.
        std::thread typist = uninterruptedThread([&, target = ends[1]] {
            int typed = 0;
            for (const char* line : lines) {
                std::this_thread::sleep_for(100ms);
                EXPECT_EQ(write(target, line, 2), 2);
                ++typed;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (answered < typed && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                if (answered < typed) {
                    waitedInVain = true;
                    break;
                }
            }
            close(target);
        });
        Space space(DESCRIPTOR_BUFFER_SIZE);
        DescriptorInput in(ends[0], space.get());
        std::vector<int> numbers;
        std::size_t calls = 0;
        int signals = 0;
        {
            InjectedFaults faults;
            faults.waitWithSelect(test.select);
            faults.recordReads();
            const Interruptions interruptions;
            for (int number = 0; in >> number;) {
                numbers.push_back(number);
                ++answered;
            }
            calls = faults.reads().size() + faults.waits();
            signals = Interruptions::delivered();
        }
        typist.join();
        close(ends[0]);
        EXPECT_FALSE(waitedInVain) << "a typed line reached the reader only at the end";
        EXPECT_EQ(numbers, (std::vector<int>{7, 8}));
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad()) << "failed with " << std::strerror(in.error());
        // Each event costs a read and a wait at the most, the end of the input a few more.
        const auto events = static_cast<std::size_t>(signals) + std::size(lines) + 1;
        EXPECT_LE(calls, 2 * events + 4) << "the reader spun while it waited: " << calls
                                         << " calls for " << signals << " interruptions";
    }
}

// A non-blocking pipe whose read end finds nothing and whose write end finds no room, with a
// reader on the first and a writer on the second, each with an 8-byte buffer: both calls
// must wait. The pipes are closed at the end.
class WaitingStreams {
    // The two pipes, made before the streams on them.
    struct Pipes {
        Pipes() {
            EXPECT_TRUE(makePipe(empty));
            EXPECT_TRUE(makePipe(full));
            setNonBlocking(empty[0]);
            setNonBlocking(full[1]);
            const std::string piece(4096, 'x');
            while (write(full[1], piece.data(), piece.size()) > 0) {
            }
        }
        ~Pipes() {
            for (const int descriptor : {empty[0], empty[1], full[0], full[1]}) {
                close(descriptor);
            }
        }
        Pipes(const Pipes&) = delete;
        Pipes& operator=(const Pipes&) = delete;

        int empty[2] = {-1, -1};
        int full[2] = {-1, -1};
    };

    Pipes pipes;
    Space inputSpace{8};
    Space outputSpace{8};

public:
    [[nodiscard]] int readEnd() const { return pipes.empty[0]; }
    // Where the test types what the reader is to find.
    [[nodiscard]] int typist() const { return pipes.empty[1]; }
    void closeReaderOfFullPipe() {
        close(pipes.full[0]);
        pipes.full[0] = -1;
    }

    DescriptorInput in{pipes.empty[0], inputSpace.get()};
    DescriptorOutput out{pipes.full[1], outputSpace.get()};
};

// A wait that itself fails is a failure with its errno, not a reason to try again for ever.
// poll fails for more descriptors than their limit allows; select, which does not, is made to
// fail as when the system has no memory for it.
TEST(DescriptorStreams, WaitThatFailsIsAFailure) {
    for (const bool select : WAIT_WITH_SELECT) {
        SCOPED_TRACE(waitName(select));
#ifdef ADDRESSBOOK_SANITIZED
        if (!select) {
            continue;  // the sanitizers' own checks need free descriptors
        }
#endif
        const int error = select ? ENOMEM : EINVAL;
        WaitingStreams streams;
        DescriptorInput& in = streams.in;
        DescriptorOutput& out = streams.out;
        {
            InjectedFaults faults;
            faults.waitWithSelect(select);
            std::optional<DescriptorLimit> limit;
            if (select) {
                faults.failWaits(error);
            } else {
                limit.emplace(0);
            }
            EXPECT_EQ(out.rdbuf()->sputn("Choice: ", 8), 8);
            EXPECT_EQ(out.rdbuf()->pubsync(), -1);
            EXPECT_EQ(in.get(), std::char_traits<char>::eof());
        }
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(in.error(), error);
        EXPECT_EQ(out.error(), error);
    }
}

// A signal that interrupts a wait is no failure: the wait goes on until the input comes.
TEST(DescriptorStreams, InterruptedWaitIsWaitedAgain) {
    for (const bool select : WAIT_WITH_SELECT) {
        SCOPED_TRACE(waitName(select));
        WaitingStreams streams;
        DescriptorInput& in = streams.in;
        int got = 0;
        std::size_t waits = 0;
        {
            InjectedFaults faults;
            faults.waitWithSelect(select);
            faults.interruptWaits(3);
            std::thread typist([target = streams.typist()] {
                std::this_thread::sleep_for(20ms);
                EXPECT_EQ(write(target, "7", 1), 1);
            });
            got = in.get();
            waits = faults.waits();
            typist.join();
        }
        EXPECT_EQ(got, '7');
        EXPECT_FALSE(in.bad()) << std::strerror(in.error());
        EXPECT_GE(waits, 4U) << "the interrupted waits were not made again";
    }
}

// A wait that finds the descriptor not open, or an error on it, ends the read or the write as
// a failure with the errno that says so. After an error the call is tried once more, to name
// it; one that would still have to wait is an I/O error, not a reason to wait or try again
// for ever. select sees a closed descriptor as a failure of its own and an error as readiness,
// after which the call names the error.
TEST(DescriptorStreams, ErrorSeenWhileWaitingIsAFailure) {
    struct WaitCase {
        short events;
        int error;
    };
    for (const bool select : WAIT_WITH_SELECT) {
        for (const WaitCase test : {WaitCase{POLLNVAL, EBADF}, WaitCase{POLLERR, EIO},
                                    WaitCase{static_cast<short>(POLLERR | POLLHUP), EIO}}) {
            SCOPED_TRACE(testing::Message() << waitName(select) << ", events " << test.events);
            WaitingStreams streams;
            DescriptorInput& in = streams.in;
            DescriptorOutput& out = streams.out;
            {
                InjectedFaults faults;
                faults.waitWithSelect(select);
                faults.answerWaits(test.events);
                EXPECT_EQ(in.get(), std::char_traits<char>::eof());
                EXPECT_EQ(out.rdbuf()->sputn("Choice: Choice: ", 16), 0);
            }
            EXPECT_TRUE(in.bad());
            EXPECT_EQ(in.error(), test.error);
            EXPECT_EQ(out.error(), test.error);
        }
    }
}

// select can wait only for a descriptor inside a descriptor set: one beyond it is refused
// with EINVAL, never written past the set's end.
TEST(DescriptorStreams, DescriptorBeyondASelectSetIsNotWaitedForWithSelect) {
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max <= FD_SETSIZE) {
        GTEST_SKIP() << "this process may not open descriptor " << FD_SETSIZE;
    }
    const rlimit raised{FD_SETSIZE + 1, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    WaitingStreams streams;
    ASSERT_EQ(dup2(streams.readEnd(), FD_SETSIZE), FD_SETSIZE);
    Space space(8);
    DescriptorInput in(FD_SETSIZE, space.get());
    {
        InjectedFaults faults;
        faults.waitWithSelect(true);
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    }
    close(FD_SETSIZE);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(in.error(), EINVAL);
}

// The error that a wait sees is the one the diagnostic names: output waiting on a full
// non-blocking pipe whose reader then goes, with SIGPIPE ignored, is a broken pipe.
TEST(DescriptorWriter, ReaderThatGoesWhileTheOutputWaitsIsABrokenPipe) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    sigaction(SIGPIPE, &ignore, &saved);
    for (const bool select : WAIT_WITH_SELECT) {
        SCOPED_TRACE(waitName(select));
        WaitingStreams streams;
        DescriptorOutput& out = streams.out;
        std::thread reader([&streams] {
            std::this_thread::sleep_for(20ms);
            streams.closeReaderOfFullPipe();
        });
        {
            InjectedFaults faults;
            faults.waitWithSelect(select);
            EXPECT_EQ(out.rdbuf()->sputn("Choice: Choice: ", 16), 0);
        }
        reader.join();
        EXPECT_EQ(out.error(), EPIPE) << std::strerror(out.error());
    }
    sigaction(SIGPIPE, &saved, nullptr);
}

// A wait that says the descriptor is ready when the read still finds nothing, as a wake-up
// that another reader beat to the input does, is no error: the read waits again until the
// input comes.
TEST(DescriptorStreams, ReadinessWithNothingToReadIsWaitedAgain) {
    for (const bool select : WAIT_WITH_SELECT) {
        SCOPED_TRACE(waitName(select));
        WaitingStreams streams;
        DescriptorInput& in = streams.in;
        int got = 0;
        {
            InjectedFaults faults;
            faults.waitWithSelect(select);
            faults.answerWaits(POLLIN);
            std::thread typist([target = streams.typist()] {
                std::this_thread::sleep_for(20ms);
                EXPECT_EQ(write(target, "7", 1), 1);
            });
            got = in.get();
            typist.join();
        }
        EXPECT_EQ(got, '7');
        EXPECT_FALSE(in.bad()) << std::strerror(in.error());
    }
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
    Space space(16);
    DescriptorInput in(ends[0], space.get());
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
    Space space(4);
    DescriptorInput in(descriptor, space.get());
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(in.error(), EISDIR);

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
    EXPECT_EQ(in.error(), EISDIR);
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
    DescriptorOutput out(full, outputSpace.get());
    Space inputSpace(DESCRIPTOR_BUFFER_SIZE);
    DescriptorInput in(ends[0], inputSpace.get(), out.writer());
    in.tie(&out);

    out << "Choice: ";
    std::string answer;
    EXPECT_FALSE(in >> answer);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(in.bad());
    EXPECT_EQ(in.error(), 0);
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

// What a read of the scripted descriptor gives: bytes, nothing, or a failure with an errno.
struct ScriptedRead {
    ssize_t result;
    int error;
};

// A descriptor made of fakes of the table of calls: its reads follow a script, and it is a
// character device that reads lines or not, and that has hung up or not. Every poll is
// counted, the quick look for a hang-up apart from the waits.
struct ScriptedDescriptor {
    std::vector<ScriptedRead> script;
    bool terminal = true;
    bool readsLines = true;
    short seenAtOnce = 0;  // what a poll that does not wait sees
    std::size_t reads = 0;
    std::size_t waits = 0;
};

ScriptedDescriptor scripted;

// Puts the table of calls back as it was.
class SavedCalls {
public:
    SavedCalls() : saved(platform::systemCalls()) {}
    ~SavedCalls() { platform::systemCalls() = saved; }
    SavedCalls(const SavedCalls&) = delete;
    SavedCalls& operator=(const SavedCalls&) = delete;

private:
    platform::SystemCalls saved;
};

void useScriptedDescriptor(ScriptedDescriptor descriptor) {
    scripted = std::move(descriptor);
    platform::SystemCalls& calls = platform::systemCalls();
    calls.waitWith = platform::WaitCall::Poll;
    calls.read = [](int, void* bytes, std::size_t) -> ssize_t {
        const ScriptedRead next = scripted.reads < scripted.script.size()
                                      ? scripted.script[scripted.reads]
                                      : ScriptedRead{0, 0};
        ++scripted.reads;
        if (next.result > 0) {
            std::memset(bytes, '7', static_cast<std::size_t>(next.result));
        }
        errno = next.error;
        return next.result;
    };
    calls.fstat = [](int, struct stat* status) {
        *status = {};
        status->st_mode = scripted.terminal ? S_IFCHR : S_IFIFO;
        return 0;
    };
    calls.poll = [](pollfd* watched, nfds_t, int timeout) {
        if (timeout != 0) {
            ++scripted.waits;
        }
        watched->revents = timeout == 0 ? scripted.seenAtOnce : watched->events;
        return watched->revents != 0 ? 1 : 0;
    };
    calls.tcgetattr = [](int, termios* settings) {
        *settings = {};
        settings->c_lflag = scripted.readsLines ? ICANON : 0;
        settings->c_cc[VMIN] = 0;
        return 0;
    };
}

// A read that gave nothing, or failed, is made again only after a wait, or after a sign that
// more will come: the interruption of the read itself. What each read means: the end of the
// input, a failure, or a pause that is waited out. A terminal's hang-up shows as POLLHUP,
// which a system may report without POLLERR.
TEST(PosixPlatform, ReadsAgainOnlyAfterAWaitOrAnInterruption) {
    struct ReadCase {
        const char* name = "";
        ScriptedDescriptor descriptor;
        std::ptrdiff_t got = 0;
        int error = 0;
        std::size_t interruptions = 0;  // reads that the script interrupts
    };
    const ScriptedRead nothing{0, 0};
    const ScriptedRead byte{1, 0};
    const ScriptedRead interrupted{-1, EINTR};
    const ScriptedRead wouldBlock{-1, EAGAIN};
    ScriptedDescriptor pipeAtItsEnd{{nothing}};
    pipeAtItsEnd.terminal = false;
    ScriptedDescriptor endOfInputKey{{nothing, byte}};
    ScriptedDescriptor withoutLines{{nothing, nothing, byte}};
    withoutLines.readsLines = false;
    ScriptedDescriptor hungUp{{nothing, byte}};
    hungUp.seenAtOnce = POLLHUP;
    ScriptedDescriptor hungUpWithoutLines = hungUp;
    hungUpWithoutLines.readsLines = false;
    const ReadCase cases[] = {
        {"a pipe at its end", pipeAtItsEnd, 0, 0, 0},
        {"a terminal's end-of-input key", endOfInputKey, 0, 0, 0},
        {"a terminal without lines that pauses twice", withoutLines, 1, 0, 0},
        {"a terminal that hung up", hungUp, -1, EIO, 0},
        {"a terminal without lines that hung up", hungUpWithoutLines, -1, EIO, 0},
        {"reads that are interrupted", {{interrupted, interrupted, byte}}, 1, 0, 2},
        {"reads that would block", {{wouldBlock, wouldBlock, byte}}, 1, 0, 0},
    };
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SavedCalls saved;
        useScriptedDescriptor(test.descriptor);
        std::array<char, 8> bytes{};
        errno = 0;
        const std::ptrdiff_t got = platform::readSome(0, bytes.data(), bytes.size());
        const int error = errno;
        EXPECT_EQ(got, test.got);
        if (got < 0) {
            EXPECT_EQ(error, test.error) << std::strerror(error);
        }
        EXPECT_EQ(scripted.reads, scripted.waits + test.interruptions + 1)
            << scripted.reads << " reads, " << scripted.waits << " waits";
    }
}

// Leaves this many bytes of the stack below the caller set, as an earlier call may leave them.
[[gnu::noinline]] void dirtyTheStack() {
    std::array<volatile unsigned char, 16384> garbage{};
    for (volatile unsigned char& byte : garbage) {
        byte = 0xFF;
    }
}

// What the fake select saw: the descriptors in its sets below its count.
struct SelectSeen {
    int count = 0;
    std::vector<int> reading;
    std::vector<int> writing;
};

SelectSeen selectSeen;

// Waiting with select, as on macOS, watches the one descriptor waited for, whatever the stack
// held where the set is made.
TEST(PosixPlatform, SelectWatchesOnlyTheDescriptorWaitedFor) {
    constexpr int WAITED = 5;
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "a read" : "a write");
        const SavedCalls saved;
        useScriptedDescriptor({{{-1, EAGAIN}, {1, 0}}});
        selectSeen = {};
        platform::SystemCalls& calls = platform::systemCalls();
        calls.waitWith = platform::WaitCall::Select;
        calls.select = [](int count, fd_set* readSet, fd_set* writeSet) {
            selectSeen.count = count;
            for (int descriptor = 0; descriptor < count; ++descriptor) {
                if (readSet != nullptr && FD_ISSET(descriptor, readSet)) {
                    selectSeen.reading.push_back(descriptor);
                }
                if (writeSet != nullptr && FD_ISSET(descriptor, writeSet)) {
                    selectSeen.writing.push_back(descriptor);
                }
            }
            return 1;
        };
        static int writes = 0;
        writes = 0;
        calls.write = [](int, const void*, std::size_t count) -> ssize_t {
            if (++writes == 1) {
                errno = EAGAIN;
                return -1;
            }
            return static_cast<ssize_t>(count);
        };
        std::array<char, 8> bytes{};
        dirtyTheStack();
        if (reading) {
            EXPECT_EQ(platform::readSome(WAITED, bytes.data(), bytes.size()), 1);
        } else {
            EXPECT_TRUE(platform::writeAll(WAITED, bytes.data(), bytes.size()));
        }
        EXPECT_EQ(selectSeen.count, WAITED + 1);
        EXPECT_EQ(selectSeen.reading, reading ? std::vector<int>{WAITED} : std::vector<int>{});
        EXPECT_EQ(selectSeen.writing, reading ? std::vector<int>{} : std::vector<int>{WAITED});
    }
}

// A terminal that reads without lines and without a timeout (stty -icanon min 0 time 0) gives
// nothing at once whenever nothing has been typed. The read waits for the typing instead of
// asking again and again.
TEST(DescriptorReader, TerminalWithoutLinesOrTimeoutIsWaitedForNotAskedAgainAndAgain) {
    int master = -1;
    int slave = -1;
    if (!openPseudoTerminal(master, slave)) {
        GTEST_SKIP() << "no pseudo-terminal can be opened here: " << std::strerror(errno);
    }
    termios settings{};
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
    Space space(64);
    DescriptorInput in(slave, space.get());
    int got = 0;
    std::size_t reads = 0;
    {
        InjectedFaults faults;
        faults.recordReads();
        std::thread typist([master] {
            std::this_thread::sleep_for(200ms);
            EXPECT_EQ(write(master, "7", 1), 1);
        });
        got = in.get();
        typist.join();
        reads = faults.reads().size();
    }
    close(slave);
    close(master);
    EXPECT_EQ(got, '7');
    EXPECT_FALSE(in.bad()) << std::strerror(in.error());
    EXPECT_LE(reads, 4U) << "the terminal was read again and again while nothing was typed";
}

}  // namespace

#else

#include <gtest/gtest.h>

// Windows has none of the calls these tests arrange: the suite is listed as skipped here.
TEST(PosixBoundary, NeedsAPosixSystem) {
    GTEST_SKIP() << "needs a POSIX system's calls, which Windows does not have";
}
#endif
