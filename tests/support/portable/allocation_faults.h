#pragma once

#include <cstddef>

// Makes one allocation fail, as when memory runs out, so that every allocation a piece of
// code makes can be shown to end the run soundly. Linking this replaces the global operator
// new and delete of the test program with ones that count. While no AllocationFaults exists,
// allocations pass through to malloc unchanged. One at a time.
class AllocationFaults {
public:
    AllocationFaults();
    ~AllocationFaults();
    AllocationFaults(const AllocationFaults&) = delete;
    AllocationFaults& operator=(const AllocationFaults&) = delete;

    // The nth allocation from now (n ≥ 1) fails, once: the new handler is called, as when
    // malloc finds no memory, and std::bad_alloc thrown when there is none.
    void failAllocation(std::size_t n);

    // How many allocations were made since this object was made.
    [[nodiscard]] std::size_t count() const;
};
