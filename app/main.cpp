#include <cstdlib>
#include <memory>

#include "contact_book.h"
#include "dialogue.h"
#include "loader.h"
#include "out_of_memory.h"
#include "run_end.h"
#include "standard_streams.h"

int main() {
    const OutOfMemoryHandler memoryHandler;
    // Standard input and output through our own buffers, failures reported once at the end.
    StandardStreams streams;
    // The run's one book, with its list, lives on the heap for the whole run; it is freed with
    // its records when the run ends, so that a leak checker sees any other leak.
    auto book = std::make_unique<ContactBook>();
    const bool loaded = loadContacts(*book);
    if (loaded) {
        runMenu(*book);
    }
    // A failed load has written its diagnostic already.
    return loaded ? endRun(streams) : EXIT_FAILURE;
}
