#include "contact_book.h"

#include <utility>

void ContactBook::add(std::unique_ptr<Person> person) {
    // Released only once the list holds it: a list that cannot grow leaves it to the pointer.
    contacts.append(person.get());
    (void)person.release();
}

void ContactBook::clear() {
    // Each record with its node, in the order they were made, which the allocator takes
    // fastest, in one pass over the list.
    contacts.clear([](const Person* person) { delete person; });
}
