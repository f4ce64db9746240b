// Runs the built program with its standard streams, its memory or its descriptors failing, as
// a user's system can make them fail, and checks that every run ends promptly: with status 1
// and one "addressbook: " line on standard error, or as a plain success where the program
// only has to wait.
#include <fcntl.h>
#include <pty.h>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// Generous: a sound run ends in well under a second, even under the sanitizers.
constexpr auto RUN_TIMEOUT = 10s;
// Larger than any sound run here writes, far smaller than a loop that goes on writing.
constexpr std::size_t OUTPUT_BOUND = std::size_t{1} << 20;
// Room for the program and its libraries, not for the large cases' records or token.
constexpr rlim_t ADDRESS_SPACE = rlim_t{40} << 20;
// The start-up text and the first menu fit; the good-bye line does not.
constexpr rlim_t FILE_SIZE = 300;

// How standard input is arranged.
enum class Input {
    Typed,           // a pipe carrying the typed text, then closed
    Directory,       // the current directory
    Closed,          // no descriptor 0 at all
    WriteOnly,       // /dev/null opened for writing only, as nohup leaves it
    HungUpTerminal,  // a pseudo-terminal whose other end closes once the program waits again
    LateLines,       // a non-blocking pipe whose lines arrive one at a time, slowly
    Endless,         // a pipe carrying the typed text again and again, without end
    HugeToken,       // a pipe carrying "1" and a line end, then an endless token
};

// How standard output is arranged, with the signals that go with it.
enum class Output {
    File,               // a regular file
    Full,               // /dev/full: every write fails with ENOSPC
    Closed,             // no descriptor 1 at all
    BrokenPipe,         // a pipe nobody reads, SIGPIPE left at its default action
    BrokenPipeIgnored,  // the same with SIGPIPE ignored, so that writes fail with EPIPE
    SizeLimited,  // a regular file under RLIMIT_FSIZE, SIGXFSZ ignored: writes fail with EFBIG
};

struct FaultCase {
    const char* name;
    Input input;
    std::string typed;
    int records;  // generated into contacts.txt
    Output output;
    bool limitMemory;  // RLIMIT_AS at ADDRESS_SPACE
    int status;        // the exit status, or 128 + the signal that must end the run
    const char* diagnostic;
};

void PrintTo(const FaultCase& test, std::ostream* out) { *out << test.name; }

const std::vector<FaultCase> FAULTS = {
    {"typed input for comparison", Input::Typed, "7\n8\n", 2, Output::File, false, 0, ""},
    {"a small book under the memory limit", Input::Typed, "7\n8\n", 2, Output::File, true, 0, ""},
    {"standard input a directory", Input::Directory, "", 2, Output::File, false, 1,
     "addressbook: cannot read standard input: Is a directory\n"},
    {"standard input closed", Input::Closed, "", 2, Output::File, false, 1,
     "addressbook: cannot read standard input: Bad file descriptor\n"},
    {"standard input open for writing only", Input::WriteOnly, "", 2, Output::File, false, 1,
     "addressbook: cannot read standard input: Bad file descriptor\n"},
    {"terminal hung up at the selection", Input::HungUpTerminal, "2\n", 2, Output::File, false, 1,
     "addressbook: cannot read standard input: Input/output error\n"},
    {"non-blocking input with late lines", Input::LateLines, "7\n8\n", 2, Output::File, false, 0,
     ""},
    {"standard output full, endless input", Input::Endless, "7\n", 2, Output::Full, false, 1,
     "addressbook: cannot write standard output: No space left on device\n"},
    {"standard output closed", Input::Typed, "7\n8\n", 2, Output::Closed, false, 1,
     "addressbook: cannot write standard output: Bad file descriptor\n"},
    {"broken pipe, SIGPIPE ignored", Input::Endless, "7\n", 2, Output::BrokenPipeIgnored, false, 1,
     "addressbook: cannot write standard output: Broken pipe\n"},
    {"broken pipe, SIGPIPE at its default", Input::Endless, "7\n", 2, Output::BrokenPipe, false,
     128 + SIGPIPE, ""},
    {"good-bye beyond the file size limit", Input::Typed, "8\n", 2, Output::SizeLimited, false, 1,
     "addressbook: cannot write standard output: File too large\n"},
    {"print beyond the file size limit, endless input", Input::Endless, "7\n", 500,
     Output::SizeLimited, false, 1, "addressbook: cannot write standard output: File too large\n"},
    {"memory runs out loading a large file", Input::Typed, "8\n", 300'000, Output::File, true, 1,
     "addressbook: out of memory\n"},
    {"memory runs out reading a huge typed token", Input::HugeToken, "", 2, Output::File, true, 1,
     "addressbook: out of memory\n"},
};

void writeContacts(int records) {
    std::ofstream file("contacts.txt");
    for (int i = 0; i < records; ++i) {
        file << "First" << i << " Last" << i << " 01/01/1970 person" << i << "@example.org 555-"
             << i << '\n';
    }
}

// Writes the text, then (when endless) writes it again and again until the reader is gone.
void feed(int descriptor, const std::string& text, bool endless) {
    do {
        const char* rest = text.data();
        std::size_t count = text.size();
        while (count > 0) {
            const ssize_t written = write(descriptor, rest, count);
            if (written < 0) {
                return;
            }
            rest += written;
            count -= static_cast<std::size_t>(written);
        }
    } while (endless);
}

// Waits until the file holds the text somewhere; false after the timeout.
bool waitForText(const char* name, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + RUN_TIMEOUT;
    while (contentsOf(name).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The descriptors the child takes as its standard input and output (-1: leave it closed),
// and what the test keeps of them to drive the input.
struct Plumbing {
    int input = -1;
    int output = -1;
    int feeder = -1;  // the test's end of the input pipe, or the terminal's master side
    int errors = -1;
};

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

Plumbing plumb(const FaultCase& test) {
    Plumbing plumbing;
    int pipeEnds[2] = {-1, -1};
    switch (test.input) {
        case Input::Directory:
            plumbing.input = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            break;
        case Input::Closed:
            break;
        case Input::WriteOnly:
            plumbing.input = open("/dev/null", O_WRONLY | O_CLOEXEC);
            break;
        case Input::HungUpTerminal:
            EXPECT_EQ(openpty(&plumbing.feeder, &plumbing.input, nullptr, nullptr, nullptr), 0);
            fcntl(plumbing.feeder, F_SETFD, FD_CLOEXEC);
            fcntl(plumbing.input, F_SETFD, FD_CLOEXEC);
            break;
        case Input::Typed:
        case Input::LateLines:
        case Input::Endless:
        case Input::HugeToken:
            EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
            plumbing.input = pipeEnds[0];
            plumbing.feeder = pipeEnds[1];
            if (test.input == Input::LateLines) {
                fcntl(plumbing.input, F_SETFL, fcntl(plumbing.input, F_GETFL) | O_NONBLOCK);
            }
            break;
    }
    switch (test.output) {
        case Output::File:
        case Output::SizeLimited:
            plumbing.output = open("stdout", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            break;
        case Output::Full:
            plumbing.output = open("/dev/full", O_WRONLY | O_CLOEXEC);
            break;
        case Output::Closed:
            break;
        case Output::BrokenPipe:
        case Output::BrokenPipeIgnored:
            EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
            close(pipeEnds[0]);
            plumbing.output = pipeEnds[1];
            break;
    }
    plumbing.errors = open("stderr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return plumbing;
}

// In the child: standard descriptors, limits and signal actions, with system calls only.
void arrangeChild(const FaultCase& test, const Plumbing& plumbing) {
    const auto takeOrClose = [](int from, int to) {
        if (from < 0) {
            close(to);
        } else if (dup2(from, to) < 0) {
            _exit(127);
        }
    };
    takeOrClose(plumbing.input, STDIN_FILENO);
    takeOrClose(plumbing.output, STDOUT_FILENO);
    takeOrClose(plumbing.errors, STDERR_FILENO);
    const bool ignore =
        test.output == Output::BrokenPipeIgnored || test.output == Output::SizeLimited;
    signal(SIGPIPE, ignore ? SIG_IGN : SIG_DFL);
    signal(SIGXFSZ, ignore ? SIG_IGN : SIG_DFL);
    if (test.limitMemory) {
        const rlimit limit{ADDRESS_SPACE, ADDRESS_SPACE};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (test.output == Output::SizeLimited) {
        const rlimit limit{FILE_SIZE, FILE_SIZE};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}

// Types the case's input from the test's side; returns when the input is used up or gone.
void drive(const FaultCase& test, int& feeder) {
    switch (test.input) {
        case Input::Typed:
            feed(feeder, test.typed, false);
            break;
        case Input::Endless:
            feed(feeder, test.typed, true);
            break;
        case Input::HugeToken:
            feed(feeder, "1\n", false);
            feed(feeder, std::string(std::size_t{1} << 16, 'x'), true);
            break;
        case Input::LateLines: {
            std::istringstream lines(test.typed);
            for (std::string line; std::getline(lines, line);) {
                std::this_thread::sleep_for(300ms);
                feed(feeder, line + "\n", false);
            }
            break;
        }
        case Input::HungUpTerminal:
            feed(feeder, test.typed, false);
            // Hang up once the program has asked for the record and waits for the answer.
            waitForText("stdout", "1) First1 Last1 person1@example.org 555-1 01/01/1970\n");
            break;
        case Input::Directory:
        case Input::Closed:
        case Input::WriteOnly:
            break;
    }
    closeIfOpen(feeder);
}

class FaultTable : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, EndsPromptlyWithOneDiagnosticOrSucceeds) {
    const FaultCase& test = GetParam();
#ifdef ADDRESSBOOK_SANITIZED
    if (test.limitMemory) {
        GTEST_SKIP() << "the sanitizers reserve far more address space than the limit allows";
    }
#endif
    const TempDirectory directory;
    writeContacts(test.records);
    // The test writes into pipes whose reader may be gone; that must fail, not kill it.
    signal(SIGPIPE, SIG_IGN);
    Plumbing plumbing = plumb(test);

    ChildProcess child(ADDRESSBOOK_PROGRAM, [&] { arrangeChild(test, plumbing); });
    ASSERT_TRUE(child.started());
    closeIfOpen(plumbing.input);
    closeIfOpen(plumbing.output);
    closeIfOpen(plumbing.errors);
    std::thread typist(drive, std::cref(test), std::ref(plumbing.feeder));
    const std::optional<int> status = child.wait(RUN_TIMEOUT);
    // A child still running is killed, which ends the typist's endless writes with EPIPE.
    child.stop();
    typist.join();

    ASSERT_TRUE(status.has_value()) << "still running after the timeout";
    if (test.status > 128) {
        ASSERT_TRUE(WIFSIGNALED(*status)) << "ended by a signal";
        EXPECT_EQ(WTERMSIG(*status), test.status - 128);
    } else {
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), test.status);
    }
    EXPECT_EQ(contentsOf("stderr"), test.diagnostic);
    EXPECT_LE(contentsOf("stdout").size(), OUTPUT_BOUND);
}

// Test names from the case names: letters and digits kept, everything else an underscore.
std::string caseName(const testing::TestParamInfo<FaultCase>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(FAULTS), caseName);

}  // namespace
