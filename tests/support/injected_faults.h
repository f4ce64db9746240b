#pragma once

#include <cstddef>
#include <vector>

// Makes chosen system calls of this test program misbehave in the ways that no real file or
// device shows on demand: an open or fstat that fails with a chosen errno, a write that takes
// nothing and gives no reason. It also keeps the sizes of the writes made to one descriptor.
// The program's calls reach it through the linker's --wrap of open, fstat and write; every
// call passes through unchanged while no InjectedFaults exists. One at a time.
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
    // Every fstat fails with this errno from now on.
    void failFstat(int error);
    // The next write to the descriptor returns 0 without writing, leaving errno at ENOTTY,
    // a value that has nothing to do with it.
    void writeNothingOnce(int descriptor);
    // Keeps the size of every write to the descriptor that reached the system.
    void recordWrites(int descriptor);
    [[nodiscard]] std::vector<std::size_t> writes() const;
};
