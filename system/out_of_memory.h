#pragma once

#include <new>

// For its lifetime, running out of memory ends the process at once, with status 1 and the
// diagnostic "out of memory" after all pending standard output, instead of throwing
// std::bad_alloc: no part of the program could go on without the memory it asked for.
class OutOfMemoryHandler {
public:
    OutOfMemoryHandler();
    ~OutOfMemoryHandler();
    OutOfMemoryHandler(const OutOfMemoryHandler&) = delete;
    OutOfMemoryHandler& operator=(const OutOfMemoryHandler&) = delete;
    OutOfMemoryHandler(OutOfMemoryHandler&&) = delete;
    OutOfMemoryHandler& operator=(OutOfMemoryHandler&&) = delete;

private:
    std::new_handler saved;
};
