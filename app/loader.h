#pragma once

// The start of a run: the book loaded from contacts.txt.

class ContactBook;

// The contact file, looked for in the current directory.
inline constexpr const char* CONTACTS_FILE = "contacts.txt";

// Loads CONTACTS_FILE into the book and reports how many records it read. A file that is
// missing, not permitted or a directory loads nothing, with no message of its own. False when
// the file could not be opened or read to its end; the diagnostic line has been written then.
// Standard output that fails already at the heading loads nothing and opens nothing: the end
// of the run names that failure.
[[nodiscard]] bool loadContacts(ContactBook& book);
