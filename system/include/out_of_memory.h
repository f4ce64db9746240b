#pragma once

#include <new>

// Ends the run as running out of memory does, at once: the diagnostic "out of memory" after
// all pending standard output, then status 1. Also for a value longer than a string can hold
// (on a 32-bit system, a token of gigabytes), which no amount of memory would store.
[[noreturn]] void outOfMemory();

// For its lifetime, running out of memory calls outOfMemory() instead of throwing
// std::bad_alloc: no part of the program could go on without the memory it asked for.
class OutOfMemoryHandler {
public:
    OutOfMemoryHandler();
    ~OutOfMemoryHandler();
    OutOfMemoryHandler(const OutOfMemoryHandler&) = delete;
    OutOfMemoryHandler& operator=(const OutOfMemoryHandler&) = delete;

private:
    std::new_handler saved;
};
