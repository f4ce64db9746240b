#include "contact_book.h"

#include <utility>

void ContactBook::add(std::unique_ptr<Person> person) {
    // Released only once the list holds it: a list that cannot grow leaves it to the pointer.
    contacts.append(person.get());
    (void)person.release();
}

void ContactBook::clear() {
    // In the order they were made, which the allocator takes fastest.
    for (const Person* person : contacts) {
        delete person;
    }
    contacts.clear();
}
