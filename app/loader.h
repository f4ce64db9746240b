#pragma once

#include <cstddef>
#include <iosfwd>

class ContactList;

// The contact file, looked for in the current directory.
inline constexpr const char* CONTACTS_FILE = "contacts.txt";

// The loader reads its input in blocks of this many bytes, unless told otherwise.
inline constexpr std::size_t LOAD_BLOCK_SIZE = std::size_t{1} << 16;

// Loads CONTACTS_FILE into the list and reports how many records it read. A file that is
// missing, not permitted or a directory loads nothing, with no message of its own. False when
// the file could not be opened or read to its end; the diagnostic line has been written then.
[[nodiscard]] bool loadContacts(ContactList& list);

// Does the same from an open stream, read in blocks of blockSize bytes (at least 1): the
// loading heading, the records, the count line. False when the stream failed (went bad) before
// its end: the count line is not written then, and the record the failure cut into is not
// loaded.
[[nodiscard]] bool loadContacts(ContactList& list, std::istream& in,
                                std::size_t blockSize = LOAD_BLOCK_SIZE);
