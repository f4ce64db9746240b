#pragma once

#include <cstdint>
#include <iosfwd>

// Writes a contacts file of the given number of records, one per line in the file's token
// order: first name, last name, birth date (mm/dd/yyyy), email, phone. The same seed gives
// the same bytes on every machine.
void writeContacts(std::ostream& out, std::int64_t records, std::uint64_t seed = 1);
