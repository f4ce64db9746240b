// Drives the built program on a pseudo-terminal, as a person at a terminal would: each answer
// is typed only once its prompt is on the screen. A program that waits for input while its
// prompt is still in a buffer makes a wait time out, and the test fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <string>

#include "child_process.h"
#include "program_command.h"
#include "pseudo_terminal.h"
#include "temp_directory.h"

namespace {

using namespace std::chrono_literals;

// How long a prompt may take to show: the program under an emulator on a busy machine takes
// seconds to start.
constexpr auto WAIT_TIMEOUT = 30s;

// The terminal side of the session: what the program has shown, and the keyboard.
class Terminal {
public:
    Terminal() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
            fcntl(master, F_SETFD, FD_CLOEXEC);
            fcntl(slave, F_SETFD, FD_CLOEXEC);
        }
    }
    ~Terminal() {
        closeSlave();
        if (master >= 0) {
            close(master);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    Terminal(Terminal&&) = delete;
    Terminal& operator=(Terminal&&) = delete;

    [[nodiscard]] bool opened() const { return master >= 0 && slave >= 0; }
    [[nodiscard]] int programSide() const { return slave; }
    // The parent keeps no descriptor of the program's side, so the program's exit is seen.
    void closeSlave() {
        if (slave >= 0) {
            close(slave);
            slave = -1;
        }
    }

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

TEST(Terminal, EveryPromptIsShownBeforeTheProgramWaits) {
    const TempDirectory directory;
    std::ofstream("contacts.txt") << "Ada Lovelace 12/10/1815 ada@example.org 555-0100\n"
                                     "Alan Turing 06/23/1912 alan@example.org 555-0199\n";
    Terminal terminal;
    ASSERT_TRUE(terminal.opened());
    const int programSide = terminal.programSide();
    // The terminal becomes the program's controlling terminal and its three standard streams.
    ChildProcess program(programCommand(ADDRESSBOOK_PROGRAM), [programSide] {
        if (login_tty(programSide) != 0) {
            _exit(127);
        }
    });
    ASSERT_TRUE(program.started());
    terminal.closeSlave();

    ASSERT_TRUE(terminal.waitFor("2 contacts were loaded successfully from the file\r\n"));
    ASSERT_TRUE(terminal.waitFor("8 - Exit\r\nChoice: "));
    terminal.type("3\r");
    ASSERT_TRUE(
        terminal.waitFor("0) Ada Lovelace ada@example.org 555-0100 12/10/1815\r\n"
                         "1) Alan Turing alan@example.org 555-0199 06/23/1912\r\n"));
    terminal.type("0\r");
    ASSERT_TRUE(terminal.waitFor("Please enter the new last name: "));
    terminal.type("Byron\r");
    ASSERT_TRUE(
        terminal.waitFor("This person already has a last name: Lovelace\r\n"
                         "Do you want to replace it with Byron? (1-Yes, 2-No)\r\n"));
    terminal.type("1\r");
    ASSERT_TRUE(terminal.waitFor("Changing the last name\r\n"));
    ASSERT_TRUE(terminal.waitFor("Choice: "));
    terminal.type("7\r");
    ASSERT_TRUE(terminal.waitFor("Ada Byron (12/10/1815)\r\n555-0100\r\nada@example.org\r\n"));
    ASSERT_TRUE(terminal.waitFor("Choice: "));
    terminal.type(std::string(1, terminal.endOfFileKey()));

    // The end of input ends the run: one line end, then nothing, and exit status 0.
    EXPECT_TRUE(terminal.waitForHangUp());
    EXPECT_EQ(terminal.rest(), "\r\n");
    const std::optional<int> status = program.wait(WAIT_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "still running after the end of input";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
