/*
 * Turns one open attempt into a readable stream, and closes the descriptor at destruction.
 */
#include "input_file.h"

#include "platform.h"

InputFile::InputFile(const char* name, std::size_t bufferSize)
    : InputFile(platform::openForReading(name), bufferSize) {}

// space must stay declared before in, which points into it.
InputFile::InputFile(const platform::OpenedFile& opened, std::size_t bufferSize)
    : openFailure(opened.failure),
      descriptor(opened.descriptor),
      space(bufferSize),
      in(descriptor, {space.data(), space.size()}) {
    if (openFailure != 0) {
        // Descriptor -1 alone would read as empty input.
        in.setstate(std::ios::badbit);
    }
}

InputFile::~InputFile() {
    if (descriptor >= 0) {
        platform::closeFile(descriptor);
    }
}
