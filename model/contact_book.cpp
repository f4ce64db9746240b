#include "contact_book.h"

void ContactBook::clear() {
    // Each record with its node, in the order they were made, which the allocator takes
    // fastest, in one pass over the list.
    contacts.clear([](const Person* person) { delete person; });
}
