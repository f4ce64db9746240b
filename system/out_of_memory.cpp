#include "out_of_memory.h"

#include <cstdlib>

#include "diagnostic.h"

void outOfMemory() {
    reportFailure("out of memory", 0);
    std::_Exit(EXIT_FAILURE);
}

// operator new calls the handler when memory runs out; it must not return, and must not throw.
OutOfMemoryHandler::OutOfMemoryHandler() : saved(std::set_new_handler(outOfMemory)) {}

OutOfMemoryHandler::~OutOfMemoryHandler() { std::set_new_handler(saved); }
