#include "loader.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "contact_list.h"
#include "person.h"

namespace {

// The C locale's whitespace: space, tab, line feed, vertical tab, form feed, carriage return.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Splits a stream into tokens: runs of bytes other than whitespace. It reads large blocks
// and appends whole runs, because this is the loader's inner loop and extraction with >>
// pays for a sentry and a locale look-up on every token. Blocks are read through the
// stream, not its buffer, so that a read error (a directory, a failing disk) ends the input
// like the end of the file instead of escaping as an exception.
class TokenReader {
public:
    explicit TokenReader(std::istream& source) : file(source) {}

    // Reads the next token; false when none is left.
    bool next(std::string& token) {
        token.clear();
        for (;;) {
            if (position == end && !refill()) {
                return !token.empty();
            }
            if (token.empty()) {
                while (position != end && isSpace(*position)) {
                    ++position;
                }
            }
            const char* start = position;
            while (position != end && !isSpace(*position)) {
                ++position;
            }
            token.append(start, static_cast<std::size_t>(position - start));
            // A run that reaches the end of the block may go on in the next one.
            if (position != end && !token.empty()) {
                return true;
            }
        }
    }

private:
    bool refill() {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize count = file.gcount();
        position = block.data();
        end = position + (count > 0 ? count : 0);
        return count > 0;
    }

    std::istream& file;
    std::vector<char> block = std::vector<char>(1 << 16);
    const char* position = nullptr;
    const char* end = nullptr;
};

// Reads records of five whitespace-separated tokens: first name, last name, birth date,
// email, phone. A last record that is cut short keeps "---" in the fields it lacks.
void readContacts(ContactList& list, std::istream& file) {
    TokenReader tokens(file);
    std::string token;
    while (tokens.next(token)) {
        auto person = std::make_unique<Person>();
        person->setFirstName(token);
        if (tokens.next(token)) {
            person->setLastName(token);
        }
        if (tokens.next(token)) {
            person->setBirthDate(token);
        }
        if (tokens.next(token)) {
            person->setEmailAddress(token);
        }
        if (tokens.next(token)) {
            person->setPhoneNumber(token);
        }
        list.append(person.release());
    }
}

}  // namespace

void loadContacts(ContactList& list) {
    std::ifstream file(CONTACTS_FILE);
    loadContacts(list, file);
}

void loadContacts(ContactList& list, std::istream& in) {
    std::cout << "\n- Loading contacts -----\n";
    readContacts(list, in);
    std::cout << list.getCount() << " contacts were loaded successfully from the file\n";
}
