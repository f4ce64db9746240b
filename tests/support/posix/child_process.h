#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs a program in a child process. The preparation runs in the child between fork and exec,
// to arrange its descriptors, limits and signals; it must make only system calls, and ends the
// child with _exit(127) when one of them fails. Start any threads of the test after the fork.
class ChildProcess {
public:
    // The command's first word is the program's path; the rest are its arguments.
    ChildProcess(std::vector<std::string> command, const std::function<void()>& prepare)
        : words(std::move(command)), arguments(argumentsOf(words)), pid(fork()) {
        if (pid == 0) {
            prepare();
            execv(arguments[0], arguments.data());
            _exit(127);
        }
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] bool started() const { return pid > 0; }

    // Waits at most the timeout until the child sleeps in a call that waits, as it does while
    // it waits for input: true once it does. Where the system does not show a process's state
    // (it has no /proc/PID/stat), a pause of a tenth of a second stands in, and the answer is
    // true.
    [[nodiscard]] bool waitUntilBlocked(std::chrono::milliseconds timeout) const {
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::ifstream stat(path);
            if (!stat) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return true;
            }
            const std::string line((std::istreambuf_iterator<char>(stat)), {});
            // The state follows the command's name, in parentheses that it may contain.
            const std::size_t nameEnd = line.rfind(')');
            if (nameEnd != std::string::npos && line.compare(nameEnd, 4, ") S ") == 0) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Waits at most the timeout for the child to end and gives its wait status; nullopt when
    // it was still running and had to be killed.
    std::optional<int> wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status) {
            int waitStatus = 0;
            const pid_t done = waitpid(pid, &waitStatus, WNOHANG);
            if (done == pid) {
                status = waitStatus;
            } else if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return status;
    }

    // Kills the child if it is still running, and reaps it.
    void stop() {
        if (pid > 0 && !status) {
            kill(pid, SIGKILL);
            int waitStatus = 0;
            waitpid(pid, &waitStatus, 0);
            status = waitStatus;
        }
    }

private:
    // exec's argument vector, made before the fork, since the child may make only system calls.
    static std::vector<char*> argumentsOf(const std::vector<std::string>& command) {
        std::vector<char*> pointers;
        pointers.reserve(command.size() + 1);
        for (const std::string& word : command) {
            pointers.push_back(const_cast<char*>(word.c_str()));
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    std::vector<std::string> words;
    std::vector<char*> arguments;  // points into words
    pid_t pid;
    std::optional<int> status;
};
