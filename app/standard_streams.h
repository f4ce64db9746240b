#pragma once

#include <new>
#include <streambuf>

#include "descriptor_buffers.h"

// For its lifetime, std::cin and std::cout read standard input and write standard output
// through descriptor buffers, and running out of memory ends the process with a diagnostic
// instead of an exception. std::cin stays tied to std::cout, so the flush before every read
// shows each prompt before the program waits, and is where a failed write is noticed. Their
// buffers are in static storage: there is one StandardStreams at a time.
class StandardStreams {
public:
    StandardStreams();
    ~StandardStreams();
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;
    StandardStreams(StandardStreams&&) = delete;
    StandardStreams& operator=(StandardStreams&&) = delete;

    // Flushes standard output and gives the exit status: 0, or 1 after writing the diagnostic
    // of the stream that failed.
    [[nodiscard]] int finish();

private:
    DescriptorWriter output;
    DescriptorReader input;
    std::streambuf* savedOutput;
    std::streambuf* savedInput;
    std::new_handler savedHandler;
};
