#pragma once

#include <pthread.h>

#include <sys/time.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <utility>

// How many interruptions were delivered.
inline std::atomic<int> interruptionsDelivered{0};

inline void countSignal(int /*signal*/) { ++interruptionsDelivered; }

// Interrupts the threads that do not block SIGALRM every few milliseconds, without
// restarting interrupted calls, until destroyed.
class Interruptions {
public:
    Interruptions() {
        interruptionsDelivered = 0;
        struct sigaction action {};
        action.sa_handler = countSignal;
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

    // How many interruptions were delivered so far.
    [[nodiscard]] static int delivered() { return interruptionsDelivered; }

private:
    struct sigaction saved {};
};

// Starts a thread with SIGALRM blocked in it, so that only the test's own thread is
// interrupted.
template <typename Work>
std::thread uninterruptedThread(Work work) {
    sigset_t alarm{};
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t previous{};
    pthread_sigmask(SIG_BLOCK, &alarm, &previous);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}
