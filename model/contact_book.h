#pragma once

// The book of a run: the records it owns, in order.
#include <memory>

#include "contact_list.h"
#include "person.h"

// The records of a run, and the one way in for a new one: the book owns every record it holds
// and frees them with itself, while its list refers to them in the order they were added.
class ContactBook {
public:
    ContactBook() = default;
    ~ContactBook() { clear(); }
    ContactBook(const ContactBook&) = delete;
    ContactBook& operator=(const ContactBook&) = delete;

    // Takes the record and puts it at the end of the list.
    void add(std::unique_ptr<Person> person) {
        // Released only once the list holds it: a list that cannot grow leaves it to the
        // pointer.
        contacts.append(person.get());
        (void)person.release();
    }

    // Frees every record and empties the list.
    void clear();

    // The records in order. A record's fields change through its setters; the list itself
    // changes only through the book.
    [[nodiscard]] const ContactList& list() const { return contacts; }

private:
    ContactList contacts;
};
