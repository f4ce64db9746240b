#pragma once

// The standard streams of a run, through the program's own descriptor buffers.
#include <streambuf>

#include "descriptor_buffers.h"

// Standard input's buffer: a failed read makes std::cin bad.
class StandardInput final : public DescriptorReader {
public:
    using DescriptorReader::DescriptorReader;

private:
    void failed() override;
};

// For its lifetime, std::cin and std::cout read standard input and write standard output
// through descriptor buffers. std::cin stays tied to std::cout, so the flush before every read
// shows each prompt before the program waits, and is where a failed write is noticed; once
// output has failed, nothing more is read. Their buffers are in static storage: there is one
// StandardStreams at a time.
class StandardStreams {
public:
    StandardStreams();
    ~StandardStreams();
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    // Writes what is pending and closes standard output, for the end of the run: nothing can
    // be written after it.
    void endOutput();

    // The errno of the read of standard input that failed, or 0.
    [[nodiscard]] int inputError() const { return input.error(); }
    // The errno of the write, or the close, of standard output that failed, or 0.
    [[nodiscard]] int outputError() const { return output.error(); }

private:
    DescriptorWriter output;
    StandardInput input;
    std::streambuf* savedOutput;
    std::streambuf* savedInput;
};
