#include "loader.h"

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contact_book.h"
#include "contact_list.h"
#include "decimal_text.h"
#include "descriptor_buffers.h"
#include "diagnostic.h"
#include "fields.h"
#include "input_file.h"
#include "out_of_memory.h"
#include "person.h"
#include "seams.h"

namespace {

// The C locale's whitespace: space, tab, line feed, vertical tab, form feed, carriage return;
// looked up, one load a byte, since every byte of the file is tested.
constexpr std::array<bool, 256> SPACES = [] {
    std::array<bool, 256> spaces{};
    for (const char c : std::string_view(" \t\n\v\f\r")) {
        spaces[static_cast<unsigned char>(c)] = true;
    }
    return spaces;
}();

bool isSpace(char c) { return SPACES[static_cast<unsigned char>(c)]; }

// The UTF-8 encoding of U+FEFF, which marks a file as UTF-8 when it opens it.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Splits a stream into tokens: runs of bytes other than whitespace. It reads large blocks
// and hands out most tokens as views into the block, because this is the loader's inner
// loop and extraction with >> pays for a sentry, a locale look-up and a copy on every token.
// Blocks are read through the stream, not its buffer, so that whatever the buffer does on a
// read error ends up as the stream's state, which the caller checks.
class TokenReader {
public:
    TokenReader(std::istream& source, std::size_t blockSize) : in(source), block(blockSize) {}

    // Reads the next token; false when none is left. The view stays valid until the next call.
    // A token that runs into a read error is handed out as far as it was read; failed() then
    // says that it, or the search for a token, was cut short.
    bool next(std::string_view& token) {
        do {
            if (!nextRun(token)) {
                return false;
            }
        } while (token.empty());
        return true;
    }

    // True once the input was needed beyond a read error.
    [[nodiscard]] bool failed() const { return failure; }

private:
    // Reads the next run of bytes other than whitespace; false when none is left. A UTF-8 byte
    // order mark that opens the input, as some editors write one, is not part of it: the run
    // may be empty then.
    bool nextRun(std::string_view& token) {
        // The cursor is a local, kept in a register through the loops, not the member.
        const char* cursor = position;
        bool skipped = false;
        for (;;) {
            const char* const from = cursor;
            while (cursor != end && isSpace(*cursor)) {
                ++cursor;
            }
            skipped = skipped || cursor != from;
            if (cursor != end) {
                break;
            }
            if (!refill()) {
                return false;
            }
            cursor = position;
        }
        // Every run after the first follows whitespace, so one that does not opens the input.
        const bool opensInput = !skipped;
        const char* start = cursor;
        position = skipToken(cursor);
        if (position != end) {
            token = std::string_view(start, static_cast<std::size_t>(position - start));
        } else {
            // The run reaches the end of the block and may go on in the next ones.
            spanning.assign(start, position);
            while (position == end && refill()) {
                start = position;
                position = skipToken(position);
                gather(start);
            }
            token = spanning;
        }
        if (opensInput && token.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
            token.remove_prefix(BYTE_ORDER_MARK.size());
        }
        return true;
    }

    // Adds the bytes from start to the current position to the token that crosses block
    // ends. A token longer than a string can hold ends the run as running out of memory does.
    void gather(const char* start) {
        const auto count = static_cast<std::size_t>(position - start);
        if (count > spanning.max_size() - spanning.size()) {
            outOfMemory();
        }
        spanning.append(start, count);
    }

    // Where the token that starts at start ends within the block: at its first whitespace, or
    // at the block's end.
    const char* skipToken(const char* start) const {
        const char* cursor = start;
        while (cursor != end && !isSpace(*cursor)) {
            ++cursor;
        }
        return cursor;
    }

    bool refill() {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        position = block.data();
        end = position + in.gcount();
        if (position != end) {
            return true;
        }
        failure = in.bad();
        return false;
    }

    std::istream& in;
    std::vector<char> block;
    std::string spanning;  // a token that crosses block ends, gathered whole
    const char* position = nullptr;
    const char* end = nullptr;
    bool failure = false;
};

// Reads records of five whitespace-separated tokens, in the file's order of the fields. A last
// record that is cut short keeps "---" in the fields it lacks. False when the stream failed; a
// record that the failure cut into is dropped.
bool readContacts(ContactBook& book, std::istream& in, std::size_t blockSize) {
    TokenReader tokens(in, blockSize);
    std::string_view token;
    while (tokens.next(token)) {
        auto person = std::make_unique<Person>();
        // The record's first token is read already; each later one is read while they last.
        // Unrolled, so that each field's setter is a direct call: through the table's member
        // pointer in a loop, the loader took a tenth longer.
#pragma GCC unroll 5
        for (std::size_t position = 0; position < FILE_ORDER.size(); ++position) {
            if (position > 0 && !tokens.next(token)) {
                break;
            }
            (person.get()->*rowOf(FILE_ORDER[position]).set)(std::string(token));
        }
        if (tokens.failed()) {
            return false;
        }
        book.add(std::move(person));
    }
    return !tokens.failed();
}

constexpr const char* LOADING_HEADING = "\n- Loading contacts -----\n";

void writeCount(const ContactList& list) {
    std::cout << DecimalText(list.getCount()).view()
              << " contacts were loaded successfully from the file\n";
}

}  // namespace

bool loadContacts(ContactBook& book) {
    // The heading is on the screen before the file is opened: opening a FIFO waits until
    // something writes into it.
    std::cout << LOADING_HEADING << std::flush;
    // Once standard output has failed, nobody sees the load: the book is not opened, and the
    // end of the run names that failure, which came first.
    if (std::cout.bad()) {
        return true;
    }
    InputFile file(CONTACTS_FILE);
    if (!readContacts(book, file.stream(), DESCRIPTOR_BUFFER_SIZE)) {
        reportFailure(std::string("cannot read ") + CONTACTS_FILE, file.error());
        return false;
    }
    writeCount(book.list());
    return true;
}

bool loadContactsFrom(ContactBook& book, std::istream& in, std::size_t blockSize) {
    std::cout << LOADING_HEADING;
    if (!readContacts(book, in, blockSize)) {
        return false;
    }
    writeCount(book.list());
    return true;
}

bool loadContactsFrom(ContactBook& book, std::istream& in) {
    return loadContactsFrom(book, in, DESCRIPTOR_BUFFER_SIZE);
}
