#include "out_of_memory.h"

#include <cstdlib>

#include "diagnostic.h"

namespace {

// Called by operator new when memory runs out; it must not return, and must not throw.
[[noreturn]] void outOfMemory() {
    reportFailure("out of memory", 0);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

OutOfMemoryHandler::OutOfMemoryHandler() : saved(std::set_new_handler(outOfMemory)) {}

OutOfMemoryHandler::~OutOfMemoryHandler() { std::set_new_handler(saved); }
