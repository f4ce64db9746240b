#pragma once

#include "contact_list.h"

// The records of a run and the list that orders them. The list refers to its records without
// owning them; the book owns them, and frees them with itself.
class ContactBook {
public:
    ContactBook() = default;
    ~ContactBook() { clear(); }
    ContactBook(const ContactBook&) = delete;
    ContactBook& operator=(const ContactBook&) = delete;

    [[nodiscard]] ContactList& list() { return contacts; }
    [[nodiscard]] const ContactList& list() const { return contacts; }

    // Frees every record and empties the list.
    void clear();

private:
    ContactList contacts;
};
