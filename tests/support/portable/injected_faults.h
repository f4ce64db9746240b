#pragma once

#include <cstddef>
#include <vector>

// Makes the program's system calls misbehave in the ways that no real file or device shows on
// demand, by pointing entries of the platform layer's table of calls at fakes for its
// lifetime: the same faults on every system, whatever the linker. It also keeps the sizes of
// the reads and writes made. Every call passes through unchanged but those
// a fault is set for. One at a time.
class InjectedFaults {
public:
    InjectedFaults();
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;

    // Every open fails with this errno from now on.
    void failOpen(int error);
    // Every write to the descriptor fails with this errno from now on.
    void failWrites(int descriptor, int error);
    // The next write to the descriptor returns having written nothing and given no reason.
    void writeNothingOnce(int descriptor);
    // Closing the descriptor as output fails with this errno; it is closed all the same, as a
    // failed close leaves it.
    void failClose(int descriptor, int error);
    // Keeps the size of every write to the descriptor that reached the system.
    void recordWrites(int descriptor);
    [[nodiscard]] std::vector<std::size_t> writes() const;
    // Keeps the size that every read asked for, on any descriptor.
    void recordReads();
    [[nodiscard]] std::vector<std::size_t> reads() const;
    // The descriptors closed, in order, but for a standard stream's on Windows, which is a
    // handle that the program closes.
    [[nodiscard]] std::vector<int> closes() const;
    // How many opens were tried, failed ones and interrupted ones among them; safe to ask from
    // another thread.
    [[nodiscard]] int opens() const;

#ifndef _WIN32
    // POSIX only: every fstat fails with this errno from now on.
    void failFstat(int error);
    // POSIX only: every wait for a descriptor ends at once, having seen these poll events.
    // Waiting with select, a descriptor that is not open fails the wait with EBADF, and any
    // other event is readiness; an error among them is named, as EIO, by the next read or
    // write.
    void answerWaits(short events);
    // POSIX only: the next count waits are interrupted by a signal.
    void interruptWaits(int count);
    // POSIX only: every wait fails with this errno from now on.
    void failWaits(int error);
    // POSIX only: how many waits were made, through poll or select, since this object was made.
    [[nodiscard]] std::size_t waits() const;
    // POSIX only: descriptors are waited for with select, as on macOS, or with poll.
    void waitWithSelect(bool select);
#endif
};
