#include <cstdlib>
#include <memory>

#include "console.h"
#include "contact_list.h"
#include "exit_status.h"
#include "loader.h"
#include "out_of_memory.h"
#include "standard_streams.h"

int main() {
    const OutOfMemoryHandler memoryHandler;
    // Standard input and output through our own buffers, failures reported once at the end.
    StandardStreams console;
    auto list = std::make_unique<ContactList>();
    const bool loaded = loadContacts(*list);
    if (loaded) {
        runMenu(*list);
    }
    releaseContacts(*list);
    // A failed load has written its diagnostic already.
    return loaded ? exitStatus(console) : EXIT_FAILURE;
}
