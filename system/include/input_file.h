#pragma once

// contacts.txt, or any file the program reads, opened and read through a descriptor.
#include <cstddef>
#include <istream>
#include <vector>

#include "descriptor_buffers.h"

namespace platform {
struct OpenedFile;
}

// A file opened by name and read through a stream. A file that is missing, that this user
// may not read, or that is a directory reads as empty: there is nothing to load, which is not
// a failure. Any other failure to open or to read it makes the stream bad. Its buffer is on
// the heap, bufferSize bytes.
class InputFile {
public:
    explicit InputFile(const char* name, std::size_t bufferSize = DESCRIPTOR_BUFFER_SIZE);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] std::istream& stream() { return in; }
    // The errno of the open or read that failed, or 0.
    [[nodiscard]] int error() const { return openFailure != 0 ? openFailure : in.error(); }

private:
    InputFile(const platform::OpenedFile& opened, std::size_t bufferSize);

    int openFailure;
    int descriptor;
    std::vector<char> space;
    DescriptorInput in;
};
