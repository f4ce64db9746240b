#include "standard_streams.h"

#include <array>
#include <iostream>

#include "platform.h"

namespace {

// The standard streams' buffers. Static storage needs neither a stack that may be small nor a
// heap that may run out, and is never freed: freeing a block this large at exit would make
// the allocator sweep up every record freed before it.
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardInputSpace;
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardOutputSpace;

}  // namespace

void StandardInput::failed() { std::cin.setstate(std::ios::badbit); }

StandardStreams::StandardStreams()
    : output(platform::STANDARD_OUTPUT, {standardOutputSpace.data(), standardOutputSpace.size()}),
      input(platform::STANDARD_INPUT, {standardInputSpace.data(), standardInputSpace.size()},
            &output),
      savedOutput(std::cout.rdbuf(&output)),
      savedInput(std::cin.rdbuf(&input)) {}

StandardStreams::~StandardStreams() {
    std::cout.flush();
    std::cin.rdbuf(savedInput);
    std::cout.rdbuf(savedOutput);
}

void StandardStreams::endOutput() { output.close(); }
