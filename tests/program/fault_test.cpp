// The fault table's runner on POSIX systems. Runs the built program with its standard
// streams, its memory, its stack or its descriptors failing or scarce, as a user's system can
// make them, and checks that every run ends promptly: with status 1 and one "addressbook: "
// line on standard error after everything the program wrote before it, or as a plain success
// with the whole session written where the program only has to wait or to make do.
#include <fcntl.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fault_cases.h"
#include "file_contents.h"
#include "ordinary_user.h"
#include "pipe_ends.h"
#include "program_command.h"
#include "pseudo_terminal.h"
#include "temp_directory.h"

// POSIX defines the environment's list but leaves declaring it to the program; some C
// libraries declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

using namespace std::chrono_literals;
using namespace faults;

// Room for the program and its libraries, not for the large cases' records or token.
constexpr rlim_t ADDRESS_SPACE = rlim_t{40} << 20;
// The start-up text and the first menu fit; the good-bye line does not.
constexpr std::size_t FILE_SIZE = 300;
// What `cat` and `sort` run in; the program keeps no large buffer on its stack.
constexpr rlim_t SMALL_STACK = rlim_t{16} << 10;

// The size limit of the file that standard output goes to as part of the case, or 0 for none.
std::size_t fileSizeLimit(const FaultCase& test) {
    switch (test.output) {
        case Output::SizeLimited:
            return FILE_SIZE;
        case Output::FirstScreenOnly:
            return (session::loaded(test.records) + session::MENU).size();
        default:
            return 0;
    }
}

// The descriptors the child takes as its standard input and output (-1: leave it closed),
// and what the test keeps of them to drive the input.
struct Plumbing {
    int input = -1;
    int output = -1;
    int feeder = -1;  // the test's end of the input pipe, or the terminal's master side
    int errors = -1;
    int drain = -1;  // the test's end of the output pipe that it reads slowly
    // RLIMIT_FSIZE for the child: the case's own limit, or the output bound. Worked out
    // before the fork, since the child may make only system calls.
    rlim_t fileSize = OUTPUT_BOUND;
    bool ignoreSignals = false;  // SIGPIPE and SIGXFSZ ignored, so that writes fail instead
};

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

Plumbing plumb(const FaultCase& test) {
    Plumbing plumbing;
    if (fileSizeLimit(test) > 0) {
        plumbing.fileSize = fileSizeLimit(test);
    }
    plumbing.ignoreSignals = test.output == Output::BrokenPipeIgnored || fileSizeLimit(test) > 0;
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
        case Input::Null:
            plumbing.input = open("/dev/null", O_RDONLY | O_CLOEXEC);
            break;
        case Input::HungUpTerminal:
            EXPECT_TRUE(openPseudoTerminal(plumbing.feeder, plumbing.input));
            break;
        case Input::Typed:
        case Input::EmptyWrites:
        case Input::LateLines:
        case Input::Endless:
        case Input::HugeToken:
            EXPECT_TRUE(makePipe(pipeEnds));
            plumbing.input = pipeEnds[0];
            plumbing.feeder = pipeEnds[1];
            if (test.input == Input::LateLines) {
                setNonBlocking(plumbing.input);
            }
            break;
    }
    // Standard error is a file of its own where standard output cannot also keep it, and
    // otherwise the same file, so that the diagnostic's place after the output shows.
    plumbing.errors = open("errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    switch (test.output) {
        case Output::File:
            plumbing.output = open("output", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            dup2(plumbing.output, plumbing.errors);
            fcntl(plumbing.errors, F_SETFD, FD_CLOEXEC);
            break;
        case Output::SizeLimited:
        case Output::FirstScreenOnly:
            plumbing.output = open("output", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            break;
        case Output::SlowReader:
            EXPECT_TRUE(makePipe(pipeEnds));
            plumbing.drain = pipeEnds[0];
            plumbing.output = pipeEnds[1];
            setNonBlocking(plumbing.output);
            break;
        case Output::Full:
            plumbing.output = open("/dev/full", O_WRONLY | O_CLOEXEC);
            break;
        case Output::Closed:
            break;
        case Output::BrokenPipe:
        case Output::BrokenPipeIgnored:
            EXPECT_TRUE(makePipe(pipeEnds));
            close(pipeEnds[0]);
            plumbing.output = pipeEnds[1];
            break;
    }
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
    signal(SIGPIPE, plumbing.ignoreSignals ? SIG_IGN : SIG_DFL);
    signal(SIGXFSZ, plumbing.ignoreSignals ? SIG_IGN : SIG_DFL);
    const auto limit = [](int resource, rlim_t value) {
        const rlimit limits{value, value};
        if (setrlimit(resource, &limits) != 0) {
            _exit(127);
        }
    };
    if ((test.conditions & SMALL_MEMORY) != 0) {
        limit(RLIMIT_AS, ADDRESS_SPACE);
    }
    if ((test.conditions & SMALL_STACK_LIMIT) != 0) {
        limit(RLIMIT_STACK, SMALL_STACK);
        // The environment's strings take their room from the same limit, after the kernel has
        // set the stack's top a random few kilobytes lower: with a large environment even
        // cat fails now and then at this size. The run gets none.
        environ = nullptr;
    }
    // Where no smaller limit is part of the case, the output bound stops a program that
    // writes without end before it fills the disk.
    limit(RLIMIT_FSIZE, plumbing.fileSize);
    if ((test.conditions & UNREADABLE_BOOK) != 0 && !becomeOrdinaryUser()) {
        _exit(127);
    }
}

// Types the case's input from the test's side; returns when the input is used up or gone.
void drive(const FaultCase& test, int& feeder, const ChildProcess& program) {
    const auto writeSome = [&feeder](const char* bytes, std::size_t count) {
        return write(feeder, bytes, count);
    };
    switch (test.input) {
        case Input::Typed:
        case Input::EmptyWrites:
        case Input::Endless:
        case Input::HugeToken:
            typeIntoPipe(test, writeSome);
            break;
        case Input::LateLines:
            typeLateLines(test, writeSome,
                          [&program] { return program.waitUntilBlocked(RUN_TIMEOUT); });
            break;
        case Input::HungUpTerminal:
            feed(writeSome, test.typed, false);
            // Hang up once the program has asked for the record and waits for the answer.
            waitForText("output", "1) First1 Last1 person1@example.org 555-1 01/01/1970\n", 1,
                        RUN_TIMEOUT);
            break;
        case Input::Directory:
        case Input::Closed:
        case Input::WriteOnly:
        case Input::Null:
            break;
    }
    closeIfOpen(feeder);
}

// Reads what the pipe holds, once; a read that a signal interrupts is made again.
std::ptrdiff_t readPipe(int source, char* bytes, std::size_t count) {
    ssize_t got = 0;
    do {
        got = read(source, bytes, count);
    } while (got < 0 && errno == EINTR);
    return got;
}

// The program, copied where an ordinary user may run it: the build tree may be closed to
// other users.
std::string programForOrdinaryUser() {
    namespace fs = std::filesystem;
    const fs::path copy = fs::current_path() / "addressbook";
    fs::copy_file(ADDRESSBOOK_PROGRAM, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}

// A file whose reads at its start fail with an I/O error: a process's own memory, whose
// address 0 is never mapped. False where there is no such file, or reading it goes otherwise.
bool processMemoryFails() {
    const int descriptor = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    std::array<char, 16> bytes{};
    const bool fails = read(descriptor, bytes.data(), bytes.size()) < 0 && errno == EIO;
    close(descriptor);
    return fails;
}

// Makes contacts.txt in the current directory what the case asks for; the reason when this
// system cannot, or nullptr.
const char* arrangeBook(const FaultCase& test) {
    switch (test.contacts) {
        case Book::Generated:
            writeContacts(test.records);
            return nullptr;
        case Book::Socket: {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof(address.sun_path), "contacts.txt");
            const bool bound =
                socket >= 0 &&
                bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
            close(socket);
            return bound ? nullptr : "a socket cannot be made in the temporary directory";
        }
        case Book::FailingRead:
            return symlink("/proc/self/mem", "contacts.txt") == 0
                       ? nullptr
                       : "a symbolic link cannot be made in the temporary directory";
        case Book::HugeValue:
            writeContacts(1);
            return truncate("contacts.txt", HUGE_BOOK_SIZE) == 0
                       ? nullptr
                       : "this file system cannot hold a sparse 3 GiB file";
    }
    return nullptr;
}

class FaultTable : public testing::TestWithParam<FaultCase> {};

// What this runner cannot give: everything a POSIX system has, but the limits that the
// sanitizers' runtime or an emulator do not keep, and the devices only Linux has.
std::vector<Lack> lacks() {
    std::vector<Lack> missing;
#ifdef ADDRESSBOOK_SANITIZED
    missing.push_back({ADDRESS_SPACE_LIMIT,
                       "the sanitizers reserve far more address space than the limit allows"});
    missing.push_back(
        {STACK_LIMIT, "the sanitizers' runtime needs more stack than the limit allows"});
#endif
    if (underEmulator()) {
        missing.push_back({ADDRESS_SPACE_LIMIT,
                           "qemu-user does not pass the address-space limit on to the program"});
    }
    if (access("/dev/full", W_OK) != 0) {
        missing.push_back({FULL_DEVICE, "this system has no /dev/full"});
    }
    if (!processMemoryFails()) {
        missing.push_back({PROCESS_MEMORY_FILE,
                           "this system has no /proc/self/mem whose reads "
                           "at its start fail with an I/O error"});
    }
    if (sizeof(std::size_t) > 4) {
        missing.push_back({SHORT_STRINGS,
                           "a 64-bit string holds the whole value: loading it "
                           "takes more memory than a test may use"});
    }
    return missing;
}

TEST_P(FaultTable, EndsPromptlyWithOneDiagnosticAfterTheOutputOrSucceeds) {
    const FaultCase& test = GetParam();
    if (const char* reason = skipReason(test, lacks())) {
        GTEST_SKIP() << reason;
    }
    const TempDirectory directory;
    if (const char* reason = arrangeBook(test)) {
        GTEST_SKIP() << reason;
    }
    std::string program = ADDRESSBOOK_PROGRAM;
    if ((test.conditions & UNREADABLE_BOOK) != 0) {
        chmod("contacts.txt", 0);
        // The ordinary user may enter the directory, so that only the file itself is refused.
        chmod(".", 0755);
        program = programForOrdinaryUser();
    }
    // The test writes into pipes whose reader may be gone; that must fail, not kill it.
    signal(SIGPIPE, SIG_IGN);
    Plumbing plumbing = plumb(test);

    ChildProcess child(programCommand(program), [&] { arrangeChild(test, plumbing); });
    ASSERT_TRUE(child.started());
    closeIfOpen(plumbing.input);
    closeIfOpen(plumbing.output);
    closeIfOpen(plumbing.errors);
    std::thread typist(drive, std::cref(test), std::ref(plumbing.feeder), std::cref(child));
    std::string drained;
    std::thread reader;
    if (plumbing.drain >= 0) {
        reader = std::thread([&drained, source = plumbing.drain] {
            drained = drainSlowly([source](char* bytes, std::size_t count) {
                return readPipe(source, bytes, count);
            });
        });
    }
    const std::optional<int> status = child.wait(RUN_TIMEOUT);
    // A child still running is killed, which ends the typist's endless writes with EPIPE.
    child.stop();
    typist.join();
    if (reader.joinable()) {
        reader.join();
    }
    closeIfOpen(plumbing.drain);

    ASSERT_TRUE(status.has_value()) << "still running after the timeout";
    if (test.status > 128) {
        ASSERT_TRUE(WIFSIGNALED(*status)) << "ended by a signal";
        EXPECT_EQ(WTERMSIG(*status), test.status - 128);
    } else {
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), test.status);
    }
    switch (test.output) {
        case Output::File:
            // Standard error went into the same file, after the output.
            EXPECT_TRUE(sameText(contentsOf("output"), test.shown + test.diagnostic));
            return;
        case Output::SizeLimited:
        case Output::FirstScreenOnly:
            EXPECT_TRUE(sameText(contentsOf("output"), test.shown.substr(0, fileSizeLimit(test))));
            break;
        case Output::SlowReader:
            EXPECT_TRUE(sameText(drained, test.shown));
            break;
        case Output::Full:
        case Output::Closed:
        case Output::BrokenPipe:
        case Output::BrokenPipeIgnored:
            break;
    }
    EXPECT_EQ(contentsOf("errors"), test.diagnostic);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, testing::ValuesIn(FAULTS), caseName);

}  // namespace
