// Drives the built program on a pseudo-terminal, as a person at a terminal would: each answer
// is typed only once its prompt is on the screen. A program that waits for input while its
// prompt is still in a buffer makes a wait time out, and the test fail. The terminal may also
// read without lines, or hang up under the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "file_contents.h"
#include "program_command.h"
#include "pseudo_terminal.h"
#include "session_text.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// How long a prompt may take to show: the program under an emulator on a busy machine takes
// seconds to start.
constexpr auto WAIT_TIMEOUT = 30s;

// Whether the program ended, by itself and with the status expected, within the time it has;
// says which of these it did not.
testing::AssertionResult endedWithStatus(ChildProcess& program, int expected) {
    const std::optional<int> status = program.wait(WAIT_TIMEOUT);
    if (!status.has_value()) {
        return testing::AssertionFailure()
               << "still running after " << WAIT_TIMEOUT.count() << " s";
    }
    if (!WIFEXITED(*status)) {
        return testing::AssertionFailure() << "ended by signal " << WTERMSIG(*status);
    }
    if (WEXITSTATUS(*status) != expected) {
        return testing::AssertionFailure() << "ended with status " << WEXITSTATUS(*status);
    }
    return testing::AssertionSuccess();
}

// The terminal side of the session: what the program has shown, and the keyboard.
class Terminal {
public:
    Terminal() { openPseudoTerminal(master, slave); }
    ~Terminal() {
        closeSlave();
        if (master >= 0) {
            close(master);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    [[nodiscard]] bool opened() const { return master >= 0 && slave >= 0; }
    [[nodiscard]] int programSide() const { return slave; }
    // The parent keeps no descriptor of the program's side, so the program's exit is seen.
    void closeSlave() {
        if (slave >= 0) {
            close(slave);
            slave = -1;
        }
    }

    // The terminal's settings, which the program finds when it starts.
    [[nodiscard]] termios settings() const {
        termios current{};
        tcgetattr(slave, &current);
        return current;
    }
    void set(const termios& changed) const { tcsetattr(slave, TCSANOW, &changed); }

    // The key that ends input at the start of a line (Ctrl-D unless changed).
    [[nodiscard]] char endOfFileKey() const {
        termios settings{};
        tcgetattr(master, &settings);
        return static_cast<char>(settings.c_cc[VEOF]);
    }

    void type(const std::string& keys) const {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Waits until the text is on the screen after what earlier waits found; false after the
    // timeout. The search goes on past the text's end next time.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_TIMEOUT;
        for (;;) {
            const std::size_t found = screen.find(text, seen);
            if (found != std::string::npos) {
                seen = found + text.size();
                return true;
            }
            if (!readMore(deadline)) {
                return false;
            }
        }
    }

    // Reads until the program's side is closed; false after the timeout.
    bool waitForHangUp() {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_TIMEOUT;
        while (!hungUp) {
            if (!readMore(deadline)) {
                return hungUp;
            }
        }
        return true;
    }

    // What the program showed after the last text waited for.
    [[nodiscard]] std::string rest() const { return screen.substr(seen); }

private:
    // Adds what the program shows next to the screen; false on timeout or hang-up.
    bool readMore(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{master, POLLIN, 0};
        if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        std::array<char, 4096> bytes{};
        const ssize_t count = read(master, bytes.data(), bytes.size());
        if (count <= 0) {
            hungUp = true;  // Linux reports EIO once every descriptor of the other side closed
            return false;
        }
        screen.append(bytes.data(), static_cast<std::size_t>(count));
        return true;
    }

    int master = -1;
    int slave = -1;
    std::string screen;
    std::size_t seen = 0;
    bool hungUp = false;
};

// Starts the program with the terminal as its controlling terminal and its three standard
// streams. The caller closes the terminal's program side then, so that the program's end is
// seen.
ChildProcess startAt(const Terminal& terminal) {
    return {programCommand(ADDRESSBOOK_PROGRAM), [programSide = terminal.programSide()] {
                if (!takeTerminal(programSide)) {
                    _exit(127);
                }
            }};
}

// Types the end-of-input key, which ends the run: one line end, then nothing, and exit
// status 0.
void expectEndOfInputEndsTheRun(Terminal& terminal, ChildProcess& program) {
    terminal.type(std::string(1, terminal.endOfFileKey()));
    EXPECT_TRUE(terminal.waitForHangUp());
    EXPECT_EQ(terminal.rest(), "\r\n");
    EXPECT_TRUE(endedWithStatus(program, 0)) << "after the end of input";
}

TEST(Terminal, EveryPromptIsShownBeforeTheProgramWaits) {
    const TempDirectory directory;
    std::ofstream("contacts.txt") << "Ada Lovelace 12/10/1815 ada@example.org 555-0100\n"
                                     "Alan Turing 06/23/1912 alan@example.org 555-0199\n";
    Terminal terminal;
    ASSERT_TRUE(terminal.opened());
    ChildProcess program = startAt(terminal);
    ASSERT_TRUE(program.started());
    terminal.closeSlave();

    ASSERT_TRUE(terminal.waitFor("2 contacts were loaded successfully from the file\r\n"));
    ASSERT_TRUE(terminal.waitFor("8 - Exit\r\nChoice: "));
    terminal.type("3\r");
    ASSERT_TRUE(
        terminal.waitFor("0) Ada Lovelace ada@example.org 555-0100 12/10/1815\r\n"
                         "1) Alan Turing alan@example.org 555-0199 06/23/1912\r\n"));
    terminal.type("0\r");
    ASSERT_TRUE(terminal.waitFor(session::NEW_LAST_NAME));
    terminal.type("Byron\r");
    ASSERT_TRUE(terminal.waitFor(session::LAST_NAME_WORDING.opening +
                                 "Lovelace\r\n"
                                 "Do you want to replace it with Byron? (1-Yes, 2-No)\r\n"));
    terminal.type("1\r");
    ASSERT_TRUE(terminal.waitFor(session::LAST_NAME_WORDING.replaced + "\r\n"));
    ASSERT_TRUE(terminal.waitFor("Choice: "));
    terminal.type("7\r");
    ASSERT_TRUE(terminal.waitFor("Ada Byron (12/10/1815)\r\n555-0100\r\nada@example.org\r\n"));
    ASSERT_TRUE(terminal.waitFor("Choice: "));
    expectEndOfInputEndsTheRun(terminal, program);
}

// A terminal that reads without lines (stty -icanon min 0 time 1) gives nothing whenever
// the user pauses for a tenth of a second. That mode has no end-of-input key, so a pause is
// not the end of the input: the program waits, and takes the answer typed after it.
TEST(Terminal, PausesAtATerminalWithoutLinesAreWaitedOut) {
    const TempDirectory directory;
    Terminal terminal;
    ASSERT_TRUE(terminal.opened());
    termios settings = terminal.settings();
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    terminal.set(settings);
    ChildProcess program = startAt(terminal);
    ASSERT_TRUE(program.started());
    terminal.closeSlave();

    ASSERT_TRUE(terminal.waitFor("8 - Exit\r\nChoice: "));
    // Several of the terminal's timeouts go by before the answer comes.
    std::this_thread::sleep_for(500ms);
    terminal.type("8\n");
    EXPECT_TRUE(terminal.waitFor("The program will now terminate, good-bye!\r\n"));
    EXPECT_TRUE(endedWithStatus(program, 0)) << "after the answer";
}

// A terminal that reads lines has its end-of-input key whatever VMIN holds, which that mode
// does not use: Ctrl-D at the start of a line still ends the run.
TEST(Terminal, EndOfInputKeyEndsTheRunWhateverVminHolds) {
    const TempDirectory directory;
    Terminal terminal;
    ASSERT_TRUE(terminal.opened());
    termios settings = terminal.settings();
    settings.c_cc[VMIN] = 0;
    terminal.set(settings);
    ChildProcess program = startAt(terminal);
    ASSERT_TRUE(program.started());
    terminal.closeSlave();

    ASSERT_TRUE(terminal.waitFor("8 - Exit\r\nChoice: "));
    expectEndOfInputEndsTheRun(terminal, program);
}

// A terminal that hangs up (a logout at its console, a serial line's carrier lost) gives
// nothing to every read from then on. That is no end of input the user typed: the run ends
// with status 1 and the read's failure, whether standard output is a file or the terminal
// too. SIGHUP, which the hang-up sends, is ignored, as nohup leaves it.
TEST(Terminal, HangUpIsAReadFailureNotTheEndOfInput) {
#ifndef TIOCVHANGUP
    GTEST_SKIP() << "this system cannot hang up a terminal on demand: it has no TIOCVHANGUP";
#else
    for (const bool outputToTerminal : {false, true}) {
        SCOPED_TRACE(outputToTerminal ? "standard output the terminal" : "standard output a file");
        const TempDirectory directory;
        session::writeGenerated("contacts.txt", 2);
        Terminal terminal;
        ASSERT_TRUE(terminal.opened());
        const int programSide = terminal.programSide();
        const int output = open("output", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errors = open("errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(output, 0);
        ASSERT_GE(errors, 0);
        ChildProcess program(programCommand(ADDRESSBOOK_PROGRAM), [=] {
            signal(SIGHUP, SIG_IGN);
            if (!takeTerminal(programSide) || dup2(errors, 2) < 0 ||
                (!outputToTerminal && dup2(output, 1) < 0)) {
                _exit(127);
            }
        });
        ASSERT_TRUE(program.started());
        close(output);
        close(errors);
        if (outputToTerminal) {
            ASSERT_TRUE(terminal.waitFor("8 - Exit\r\nChoice: "));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + WAIT_TIMEOUT;
            while (contentsOf("output").find("Choice: ") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(10ms);
            }
        }
        // The hang-up reaches every reader of the terminal: the program, once it waits at the
        // menu.
        ASSERT_TRUE(program.waitUntilBlocked(WAIT_TIMEOUT)) << "the program never waited";
        if (ioctl(programSide, TIOCVHANGUP) != 0) {
            const int error = errno;
            program.stop();
            GTEST_SKIP() << "hanging up a terminal needs CAP_SYS_TTY_CONFIG (root), which this "
                            "run lacks: "
                         << std::strerror(error);
        }
        EXPECT_TRUE(endedWithStatus(program, 1)) << "after the hang-up";
        EXPECT_EQ(contentsOf("errors"), session::diagnostic("cannot read standard input", EIO));
        if (!outputToTerminal) {
            EXPECT_EQ(contentsOf("output"), session::loaded(2) + session::MENU + "\n");
        }
    }
#endif
}

}  // namespace
