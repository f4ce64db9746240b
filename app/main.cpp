#include <iostream>
#include <memory>

#include "console.h"
#include "contact_list.h"
#include "loader.h"

int main() {
    // Our own stream buffers: output leaves in large writes, not line by line. std::cin
    // stays tied to std::cout, so every prompt is shown before the program waits.
    std::ios::sync_with_stdio(false);
    auto list = std::make_unique<ContactList>();
    loadContacts(*list);
    runMenu(*list);
    releaseContacts(*list);
    return 0;
}
