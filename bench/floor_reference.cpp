// The floor of the data model: the least that any program which keeps contacts the way this
// one does must do, done as fast as this system allows. It reads the file in large blocks with
// the system's own read, splits it on whitespace, makes a heap record of five std::string for
// every five tokens, each string made once, straight from its token, links the records in heap
// nodes of a doubly linked list, and frees them all; with "print" it also writes every record in
// the four-line print format, gathered in a buffer of its own and written with the system's own
// write. It checks nothing and says nothing, which the program must. The benchmarks divide the
// program's times by this one's, a ratio that stays put from machine to machine where one to a
// tool like wc does not.
//   floor_reference FILE [print]
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 16;

struct Record {
    std::string fields[5];  // first name, last name, birth date, email address, phone number
};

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

private:
    void build() {
        auto* record =
            new Record{{std::string(pending[0]), std::string(pending[1]), std::string(pending[2]),
                        std::string(pending[3]), std::string(pending[4])}};
        auto* node = new Node{record, tail, nullptr};
        (tail == nullptr ? head : tail->next) = node;
        tail = node;
        count = 0;
    }

    Node* head = nullptr;
    Node* tail = nullptr;
    std::array<std::string_view, 5> pending{};
    std::array<std::string, 5> carried;  // copies of the pending tokens whose block has gone
    std::size_t count = 0;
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

// Writes the records in the print format through a buffer of one block.
void print(const Node* head) {
    std::vector<char> out(BLOCK_SIZE);
    std::size_t used = 0;
    const auto flush = [&out, &used] {
        for (std::size_t done = 0; done < used;) {
            const ssize_t written = write(1, out.data() + done, used - done);
            if (written <= 0) {
                return;
            }
            done += static_cast<std::size_t>(written);
        }
        used = 0;
    };
    const auto put = [&](const char* text, std::size_t length) {
        if (length > out.size() - used) {
            flush();
            if (length > out.size()) {
                out.resize(length);
            }
        }
        std::memcpy(out.data() + used, text, length);
        used += length;
    };
    const auto putField = [&put](const std::string& text) { put(text.data(), text.size()); };
    for (const Node* node = head; node != nullptr; node = node->next) {
        const std::string* f = node->record->fields;
        putField(f[0]);
        put(" ", 1);
        putField(f[1]);
        put(" (", 2);
        putField(f[2]);
        put(")\n", 2);
        putField(f[4]);
        put("\n", 1);
        putField(f[3]);
        put("\n\n", 2);
    }
    flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "print") != 0)) {
        std::fputs("usage: floor_reference FILE [print]\n", stderr);
        return 2;
    }
    Builder builder;
    if (!load(argv[1], builder)) {
        std::perror(argv[1]);
        return 1;
    }
    Node* node = builder.finish();
    if (argc == 3) {
        print(node);
    }
    // Freed in the order they were made, which the allocator takes fastest.
    while (node != nullptr) {
        Node* next = node->next;
        delete node->record;
        delete node;
        node = next;
    }
    return 0;
}
