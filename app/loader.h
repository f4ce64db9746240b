#pragma once

#include <cstddef>
#include <iosfwd>

#include "descriptor_buffers.h"

class ContactList;

// The contact file, looked for in the current directory.
inline constexpr const char* CONTACTS_FILE = "contacts.txt";

// Loads CONTACTS_FILE into the list and reports how many records it read. A file that is
// missing, not permitted or a directory loads nothing, with no message of its own. False when
// the file could not be opened or read to its end; the diagnostic line has been written then.
// Standard output that fails already at the heading loads nothing and opens nothing.
[[nodiscard]] bool loadContacts(ContactList& list);

// Does the same from an open stream, read in blocks of blockSize bytes (at least 1; one as large
// as a descriptor buffer is read straight into the block): the loading heading, the records,
// the count line. False when the stream failed (went bad) before its end: the count line is
// not written then, and the record the failure cut into is not loaded.
[[nodiscard]] bool loadContactsFrom(ContactList& list, std::istream& in,
                                    std::size_t blockSize = DESCRIPTOR_BUFFER_SIZE);
