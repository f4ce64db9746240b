#pragma once

#include <iosfwd>

class ContactList;

// The contact file, looked for in the current directory.
inline constexpr const char* CONTACTS_FILE = "contacts.txt";

// Loads CONTACTS_FILE into the list and reports how many records it read. A file that is
// missing, unreadable or a directory loads nothing, with no message of its own.
void loadContacts(ContactList& list);

// Does the same from an open stream: the loading heading, the records, the count line.
void loadContacts(ContactList& list, std::istream& in);
