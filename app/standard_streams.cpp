#include "standard_streams.h"

#include <array>
#include <cstdlib>
#include <iostream>

#include "diagnostic.h"
#include "platform.h"

namespace {

// The standard streams' buffers. Static storage needs neither a stack that may be small nor a
// heap that may run out, and is never freed: freeing a block this large at exit would make
// the allocator sweep up every record freed before it.
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardInputSpace;
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardOutputSpace;

// Called by operator new when memory runs out; it must not return, and must not throw.
[[noreturn]] void outOfMemory() {
    reportFailure("out of memory", 0);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

StandardStreams::StandardStreams()
    : output(platform::STANDARD_OUTPUT, {standardOutputSpace.data(), standardOutputSpace.size()}),
      input(platform::STANDARD_INPUT, {standardInputSpace.data(), standardInputSpace.size()},
            std::cin, &output),
      savedOutput(std::cout.rdbuf(&output)),
      savedInput(std::cin.rdbuf(&input)),
      savedHandler(std::set_new_handler(outOfMemory)) {}

StandardStreams::~StandardStreams() {
    std::cout.flush();
    std::set_new_handler(savedHandler);
    std::cin.rdbuf(savedInput);
    std::cout.rdbuf(savedOutput);
}

int StandardStreams::finish() {
    std::cout.flush();
    // Input is never read after output failed, so a failed read came first.
    if (input.error() != 0) {
        reportFailure("cannot read standard input", input.error());
        return EXIT_FAILURE;
    }
    if (output.error() != 0) {
        reportFailure("cannot write standard output", output.error());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
