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
    InjectedFaults(InjectedFaults&&) = delete;
    InjectedFaults& operator=(InjectedFaults&&) = delete;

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

#ifndef _WIN32
    // POSIX only: every fstat fails with this errno from now on.
    void failFstat(int error);
    // POSIX only: every wait for a descriptor ends at once, having seen these poll events.
    void answerWaits(short events);
#endif
};
