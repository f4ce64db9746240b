#include "contact_book.h"

#include "person.h"

void ContactBook::clear() {
    // Removing the first record each time keeps this linear.
    while (contacts.getCount() > 0) {
        delete contacts.get(0);
        contacts.removeAt(0);
    }
}
