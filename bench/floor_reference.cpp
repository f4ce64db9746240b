// The floor of the data model: the least that any program which keeps contacts the way this
// one does must do. It reads the file, splits it on whitespace, makes a heap record of five
// std::string for every five tokens, links the records in heap nodes of a doubly linked list,
// and frees them all; with "print" it also writes every record in the four-line print format.
// The benchmarks divide the program's times by this one's, a ratio that stays put from machine
// to machine where one to a tool like wc does not.
//   floor_reference FILE [print]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string first, last, birth, email, phone;
};

struct Node {
    Record* record;
    Node* previous;
    Node* next;
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The whole file; false when it cannot be read.
bool readFile(const char* name, std::string& bytes) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<char> block(std::size_t{1} << 16);
    for (std::size_t got = 0; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        bytes.append(block.data(), got);
    }
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "print") != 0)) {
        std::fputs("usage: floor_reference FILE [print]\n", stderr);
        return 2;
    }
    std::string bytes;
    if (!readFile(argv[1], bytes)) {
        std::perror(argv[1]);
        return 1;
    }
    Node* head = nullptr;
    Node* tail = nullptr;
    std::string* fields[5] = {};
    std::size_t field = 5;
    for (std::size_t i = 0; i < bytes.size();) {
        if (isSpace(bytes[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < bytes.size() && !isSpace(bytes[i])) {
            ++i;
        }
        if (field == 5) {
            auto* record = new Record{"---", "---", "---", "---", "---"};
            auto* node = new Node{record, tail, nullptr};
            (tail == nullptr ? head : tail->next) = node;
            tail = node;
            fields[0] = &record->first;
            fields[1] = &record->last;
            fields[2] = &record->birth;
            fields[3] = &record->email;
            fields[4] = &record->phone;
            field = 0;
        }
        fields[field++]->assign(bytes, start, i - start);
    }
    if (argc == 3) {
        std::string out;
        for (const Node* node = head; node != nullptr; node = node->next) {
            const Record& r = *node->record;
            out +=
                r.first + ' ' + r.last + " (" + r.birth + ")\n" + r.phone + '\n' + r.email + "\n\n";
            if (out.size() >= (std::size_t{1} << 16)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    // Freed from the last node back, along the links the other way.
    while (tail != nullptr) {
        Node* previous = tail->previous;
        delete tail->record;
        delete tail;
        tail = previous;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
