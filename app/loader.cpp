#include "loader.h"

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contact_list.h"
#include "diagnostic.h"
#include "input_file.h"
#include "person.h"

namespace {

// The C locale's whitespace: space, tab, line feed, vertical tab, form feed, carriage return.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Splits a stream into tokens: runs of bytes other than whitespace. It reads large blocks
// and hands out most tokens as views into the block, because this is the loader's inner
// loop and extraction with >> pays for a sentry, a locale look-up and a copy on every token.
// Blocks are read through the stream, not its buffer, so that whatever the buffer does on a
// read error ends up as the stream's state, which the caller checks.
class TokenReader {
public:
    TokenReader(std::istream& source, std::size_t blockSize) : file(source), block(blockSize) {}

    // Reads the next token; false when none is left. The view stays valid until the next call.
    // A token that runs into a read error is handed out as far as it was read; failed() then
    // says that it, or the search for a token, was cut short.
    bool next(std::string_view& token) {
        for (;;) {
            while (position != end && isSpace(*position)) {
                ++position;
            }
            if (position != end) {
                break;
            }
            if (!refill()) {
                return false;
            }
        }
        const char* start = skipToken();
        if (position != end) {
            token = std::string_view(start, static_cast<std::size_t>(position - start));
            return true;
        }
        // The run reaches the end of the block and may go on in the next ones.
        spanning.assign(start, position);
        while (position == end && refill()) {
            start = skipToken();
            spanning.append(start, position);
        }
        token = spanning;
        return true;
    }

    // True once the input was needed beyond a read error.
    [[nodiscard]] bool failed() const { return failure; }

private:
    // Moves past the bytes of a token within the block; returns where they started.
    const char* skipToken() {
        const char* start = position;
        while (position != end && !isSpace(*position)) {
            ++position;
        }
        return start;
    }

    bool refill() {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        position = block.data();
        end = position + file.gcount();
        if (position != end) {
            return true;
        }
        failure = file.bad();
        return false;
    }

    std::istream& file;
    std::vector<char> block;
    std::string spanning;  // a token that crosses block ends, gathered whole
    const char* position = nullptr;
    const char* end = nullptr;
    bool failure = false;
};

// Reads records of five whitespace-separated tokens: first name, last name, birth date,
// email, phone. A last record that is cut short keeps "---" in the fields it lacks. False
// when the stream failed; a record that the failure cut into is dropped.
bool readContacts(ContactList& list, std::istream& file, std::size_t blockSize) {
    TokenReader tokens(file, blockSize);
    std::string_view token;
    while (tokens.next(token)) {
        auto person = std::make_unique<Person>();
        person->setFirstName(std::string(token));
        if (tokens.next(token)) {
            person->setLastName(std::string(token));
        }
        if (tokens.next(token)) {
            person->setBirthDate(std::string(token));
        }
        if (tokens.next(token)) {
            person->setEmailAddress(std::string(token));
        }
        if (tokens.next(token)) {
            person->setPhoneNumber(std::string(token));
        }
        if (tokens.failed()) {
            return false;
        }
        list.append(person.release());
    }
    return !tokens.failed();
}

}  // namespace

bool loadContacts(ContactList& list) {
    InputFile file(CONTACTS_FILE);
    if (loadContacts(list, file.stream())) {
        return true;
    }
    reportFailure(std::string("cannot read ") + CONTACTS_FILE, file.error());
    return false;
}

bool loadContacts(ContactList& list, std::istream& in, std::size_t blockSize) {
    std::cout << "\n- Loading contacts -----\n";
    if (!readContacts(list, in, blockSize)) {
        return false;
    }
    std::cout << list.getCount() << " contacts were loaded successfully from the file\n";
    return true;
}
