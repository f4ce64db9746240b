// The floor of the data model: the least that any program which keeps contacts the way this
// one does must do for a run, done as fast as this system allows, and the same bytes out. It
// reads the file in large blocks with the system's own read, splits it on whitespace, makes a
// heap record of five std::string for every five tokens, each string made once, straight from
// its token, links the records in heap nodes of a doubly linked list, and frees them all. The
// record's getters return copies, as the program's do, and the print and the listing take
// each field through them, gathering the text in place in a buffer of one block, written with
// the system's own write. What it writes is what the program writes for the same run, byte for
// byte: the loading lines, the menus and good-bye around the print or the listing (the
// benchmark compares the two). It checks nothing else and reads no standard input. The
// benchmarks divide the program's times by this one's, a ratio that stays put from machine to
// machine where one to a tool like wc does not.
//   floor_reference FILE load|print|listing
//     load: as the program typed "8"; print: "7" then "8"; listing: "2", "-1" then "8"
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "floor_record.h"

namespace {

constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;

// A node of a doubly linked list, as the program's: both links are kept, though the floor
// itself walks only forward.
struct Node {
    Record* record;
    // cppcheck-suppress unusedStructMember
    Node* previous;
    Node* next;
};

// The C locale's whitespace, looked up rather than compared.
constexpr std::array<bool, 256> SPACES = [] {
    std::array<bool, 256> spaces{};
    for (const char c : std::string_view(" \t\n\v\f\r")) {
        spaces[static_cast<unsigned char>(c)] = true;
    }
    return spaces;
}();

bool isSpace(char c) { return SPACES[static_cast<unsigned char>(c)]; }

// The list, built one token at a time: every five tokens make a record, whose strings are each
// made once, straight from their tokens. A token is looked at where it lies; those of a record
// not yet whole are copied only when the block they lie in is about to go.
class Builder {
public:
    void add(std::string_view token) {
        pending[count++] = token;
        if (count == 5) {
            build();
        }
    }

    // The bytes that the pending tokens lie in are about to go: they are copied first.
    void keep() {
        for (std::size_t i = 0; i < count; ++i) {
            if (pending[i].data() != carried[i].data()) {
                carried[i].assign(pending[i]);
                pending[i] = carried[i];
            }
        }
    }

    // A last record cut short holds the blank marker in the fields it lacks.
    Node* finish() {
        if (count > 0) {
            while (count < 5) {
                pending[count++] = "---";
            }
            build();
        }
        return head;
    }

    [[nodiscard]] std::int32_t records() const { return made; }

private:
    void build() {
        auto* record = new Record(pending[0], pending[1], pending[2], pending[3], pending[4]);
        auto* node = new Node{record, tail, nullptr};
        (tail == nullptr ? head : tail->next) = node;
        tail = node;
        count = 0;
        ++made;
    }

    Node* head = nullptr;
    Node* tail = nullptr;
    std::array<std::string_view, 5> pending{};
    std::array<std::string, 5> carried;  // copies of the pending tokens whose block has gone
    std::size_t count = 0;
    std::int32_t made = 0;
};

// Reads the file into the builder; false when it cannot be read.
bool load(const char* name, Builder& builder) {
    const int file = open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    std::vector<char> block(BLOCK_SIZE);
    std::string spanning;  // a token that the end of a block cut, gathered whole
    ssize_t got = 0;
    while ((got = read(file, block.data(), block.size())) > 0) {
        const char* position = block.data();
        const char* const end = position + got;
        while (position != end) {
            const char* start = position;
            while (position != end && !isSpace(*position)) {
                ++position;
            }
            if (position == end) {
                spanning.append(start, position);
                break;
            }
            if (!spanning.empty()) {
                spanning.append(start, position);
                builder.add(spanning);
                builder.keep();
                spanning.clear();
            } else if (position != start) {
                builder.add({start, static_cast<std::size_t>(position - start)});
            }
            ++position;
        }
        builder.keep();
    }
    if (!spanning.empty()) {
        builder.add(spanning);
        builder.keep();
    }
    close(file);
    return got == 0;
}

// Standard output gathered in place in a block, written whole whenever it fills: no write is
// larger than a block.
class Output {
public:
    ~Output() { flush(); }
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(std::string_view text) {
        if (text.size() <= BLOCK_SIZE - used) {
            std::memcpy(block.data() + used, text.data(), text.size());
            used += text.size();
            return *this;
        }
        return putAcross(text);
    }

private:
    Output& putAcross(std::string_view text) {
        while (!text.empty()) {
            const std::size_t piece = std::min(text.size(), BLOCK_SIZE - used);
            std::memcpy(block.data() + used, text.data(), piece);
            used += piece;
            text.remove_prefix(piece);
            if (used == BLOCK_SIZE) {
                flush();
            }
        }
        return *this;
    }

    void flush() {
        for (std::size_t done = 0; done < used;) {
            const ssize_t written = write(1, block.data() + done, used - done);
            if (written <= 0) {
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        used = 0;
    }

    std::array<char, BLOCK_SIZE> block{};
    std::size_t used = 0;
};

// The decimal digits of a number.
class Digits {
public:
    explicit Digits(std::int32_t value)
        : length(static_cast<std::size_t>(
              std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr -
              digits.data())) {}
    [[nodiscard]] std::string_view view() const { return {digits.data(), length}; }

private:
    std::array<char, 12> digits{};
    std::size_t length;
};

constexpr std::string_view MENU =
    "Please make a choice:\n1 - Add a record\n2 - Add/Modify first name\n"
    "3 - Add/Modify last name\n4 - Add/Modify phone number\n5 - Add/Modify email address\n"
    "6 - Add/Modify birth date\n7 - Print records\n8 - Exit\nChoice: ";
constexpr std::string_view GOOD_BYE = "The program will now terminate, good-bye!\n";

void print(Output& out, const Node* head) {
    out << "Printing the contacts\n\n- List of contacts -----\n\n";
    for (const Node* node = head; node != nullptr; node = node->next) {
        const Record& record = *node->record;
        out << record.getFirstName() << " " << record.getLastName() << " (" << record.getBirthDate()
            << ")\n"
            << record.getPhoneNumber() << "\n"
            << record.getEmailAddress() << "\n\n";
    }
}

void list(Output& out, const Node* head) {
    out << "Please choose the number of the contact you wish to modify\n";
    std::int32_t position = 0;
    for (const Node* node = head; node != nullptr; node = node->next) {
        const Record& record = *node->record;
        out << Digits(position).view() << ") " << record.getFirstName() << " "
            << record.getLastName() << " " << record.getEmailAddress() << " "
            << record.getPhoneNumber() << " " << record.getBirthDate() << "\n";
        ++position;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[2] : "";
    if (mode != "load" && mode != "print" && mode != "listing") {
        std::fputs("usage: floor_reference FILE load|print|listing\n", stderr);
        return 2;
    }
    Builder builder;
    {
        Output out;
        out << "\n- Loading contacts -----\n";
        if (!load(argv[1], builder)) {
            std::perror(argv[1]);
            return 1;
        }
        const Node* head = builder.finish();
        out << Digits(builder.records()).view()
            << " contacts were loaded successfully from the file\n"
            << MENU;
        if (mode == "print") {
            print(out, head);
            out << MENU;
        } else if (mode == "listing") {
            list(out, head);
            out << MENU;
        }
        out << GOOD_BYE;
    }
    // Freed in the order they were made, which the allocator takes fastest.
    for (Node* node = builder.finish(); node != nullptr;) {
        Node* next = node->next;
        delete node->record;
        delete node;
        node = next;
    }
    return 0;
}
