#include "dialogue.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "contact_book.h"
#include "contact_list.h"
#include "decimal_text.h"
#include "descriptor_buffers.h"
#include "fields.h"
#include "out_of_memory.h"
#include "person.h"
#include "seams.h"

namespace {

// The reads of standard input. A failure to read or write shows as the stream's bad(), the
// end of the input as eof() without it; none of the dialogue looks at errno.
//
// Reads one decimal number; false when none was read: a word, a number outside the 32-bit
// range, the end of the input or a failure.
bool readNumber(std::int32_t& number) { return static_cast<bool>(std::cin >> number); }

// Reads one whitespace-delimited token; false at the end of the input or on a failure.
// Extraction stops at the longest string there can be, which would cut a longer token in
// two: such a token ends the run as running out of memory does.
bool readToken(std::string& token) {
    if (!(std::cin >> token)) {
        return false;
    }
    if (token.size() == token.max_size()) {
        outOfMemory();
    }
    return true;
}

// After a read that found no number, clears the error and drops the rest of that line, so
// that the next read starts afresh.
void dropTheRestOfTheLine() {
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

constexpr std::int32_t ADD_CHOICE = 1;
constexpr std::int32_t PRINT_CHOICE = 7;
constexpr std::int32_t EXIT_CHOICE = 8;

void writeMenu() {
    std::cout << "Please make a choice:\n" << DecimalText(ADD_CHOICE).view() << " - Add a record\n";
    for (const FieldRow& row : FIELDS) {
        std::cout << DecimalText(row.choice).view() << " - " << row.menuEntry << '\n';
    }
    std::cout << DecimalText(PRINT_CHOICE).view() << " - Print records\n"
              << DecimalText(EXIT_CHOICE).view() << " - Exit\n"
              << "Choice: ";
}

// The row of the field that a menu choice adds or modifies, or nullptr.
const FieldRow* rowOfChoice(std::int32_t choice) {
    const auto* row = std::find_if(FIELDS.begin(), FIELDS.end(), [choice](const FieldRow& field) {
        return field.choice == choice;
    });
    return row != FIELDS.end() ? row : nullptr;
}

// A failed number read counts as choice 0, the one that is never a menu entry.
std::int32_t readChoice() {
    std::int32_t choice = 0;
    if (!readNumber(choice)) {
        return 0;
    }
    return choice;
}

// Writes the prompt and reads one whitespace-delimited token; false when none was read.
bool askToken(const char* prompt, std::string& token) {
    std::cout << prompt;
    return readToken(token);
}

// The setter changes the record; cppcheck does not see that through the member pointer.
// cppcheck-suppress constParameter
void setField(Person& person, Field field, std::string value) {
    (person.*rowOf(field).set)(std::move(value));
}

// Writes the print's and the listing's many small pieces straight into standard output's
// buffer, past the stream's sentry and formatting: a million records cost ten copies each and
// no stream insertion. Into the program's own descriptor buffer, a piece is copied in place;
// any other buffer takes it through sputn. The buffer sends them in writes of its whole size.
// Nothing is held outside it, so that what was formatted goes out before a diagnostic, as all
// output does. A failed write makes std::cout bad, as a failed insertion would.
class BatchedOutput {
public:
    BatchedOutput()
        : buffer(std::cout.rdbuf()),
          descriptorBuffer(dynamic_cast<DescriptorWriter*>(buffer)),
          failed(std::cout.bad()) {}
    ~BatchedOutput() {
        if (failed) {
            std::cout.setstate(std::ios::badbit);
        }
    }
    BatchedOutput(const BatchedOutput&) = delete;
    BatchedOutput& operator=(const BatchedOutput&) = delete;

    BatchedOutput& operator<<(std::string_view piece) {
        if (failed || (descriptorBuffer != nullptr &&
                       descriptorBuffer->putInPlace(piece.data(), piece.size()))) {
            return *this;
        }
        const auto size = static_cast<std::streamsize>(piece.size());
        failed = buffer->sputn(piece.data(), size) != size;
        return *this;
    }

private:
    std::streambuf* buffer;
    DescriptorWriter* descriptorBuffer;  // the same buffer when it is the program's, or nullptr
    bool failed;
};

// A record in the print: names and birth date, phone, email, an empty line.
void writePrinted(BatchedOutput& out, const Person& person) {
    out << person.getFirstName() << " " << person.getLastName() << " (" << person.getBirthDate()
        << ")\n"
        << person.getPhoneNumber() << "\n"
        << person.getEmailAddress() << "\n\n";
}

// The selection listing: every record on one line, numbered by its position from 0: names,
// email, phone, birth date.
void writeListing(const ContactList& list) {
    BatchedOutput out;
    std::int32_t position = 0;
    for (const Person* person : list) {
        out << DecimalText(position).view() << ") " << person->getFirstName() << " "
            << person->getLastName() << " " << person->getEmailAddress() << " "
            << person->getPhoneNumber() << " " << person->getBirthDate() << "\n";
        ++position;
    }
}

void performChoice(ContactBook& book, std::int32_t choice) {
    if (choice == ADD_CHOICE) {
        addContact(book);
    } else if (const FieldRow* row = rowOfChoice(choice)) {
        modifyField(book.list(), row->field);
    } else if (choice == PRINT_CHOICE) {
        std::cout << "Printing the contacts\n";
        printContacts(book.list());
    } else {
        std::cout << "I am sorry but I do not understand your choice. Please try again.\n";
    }
}

// One turn of the menu: shows it, reads a choice and carries it out. False once the run is to
// end: after choice 8, or once the input stopped. A turn whose reads found a word where a
// number was asked for drops the rest of that line; input that ends while it is dropped shows
// at the next turn's read, and a failure ends the run at once.
bool takeTurn(ContactBook& book) {
    writeMenu();
    const std::int32_t choice = readChoice();
    if (dialogueStop() != Stop::None) {
        return false;
    }
    if (choice == EXIT_CHOICE) {
        std::cout << "The program will now terminate, good-bye!\n";
        return false;
    }
    performChoice(book, choice);
    if (dialogueStop() == Stop::None && std::cin.fail()) {
        dropTheRestOfTheLine();
    }
    return dialogueStop() == Stop::None;
}

}  // namespace

Stop dialogueStop() {
    if (std::cin.bad() || std::cout.bad()) {
        return Stop::Failure;
    }
    return std::cin.fail() && std::cin.eof() ? Stop::EndOfInput : Stop::None;
}

void addContact(ContactBook& book) {
    std::cout << "Adding a new contact\n";
    auto person = std::make_unique<Person>();
    std::string input;
    for (const Field field : ADD_ORDER) {
        if (!askToken(rowOf(field).addPrompt, input)) {
            return;
        }
        setField(*person, field, input);
    }
    book.add(std::move(person));
}

void printContacts(const ContactList& list) {
    std::cout << "\n- List of contacts -----\n\n";
    BatchedOutput out;
    for (const Person* person : list) {
        writePrinted(out, *person);
    }
}

void printContact(const Person& person) {
    BatchedOutput out;
    writePrinted(out, person);
}

std::int32_t chooseContact(const ContactList& list) {
    std::cout << "Please choose the number of the contact you wish to modify\n";
    writeListing(list);
    std::int32_t position = NO_SELECTION;
    if (!readNumber(position)) {
        return NO_SELECTION;
    }
    if (position < 0 || position >= list.getCount()) {
        return NO_SELECTION;
    }
    return position;
}

void modifyField(const ContactList& list, Field field) {
    const std::int32_t position = chooseContact(list);
    if (position == NO_SELECTION) {
        return;
    }
    Person* person = list.get(position);
    std::string input;
    if (!askToken(rowOf(field).modifyPrompt, input)) {
        return;
    }
    setField(*person, field, std::move(input));
}

void runMenu(ContactBook& book) {
    while (takeTurn(book)) {
    }
    // Input ran out or failed: end the last prompt's line, so that a shell prompt or the
    // diagnostic starts on a fresh one.
    if (dialogueStop() != Stop::None) {
        std::cout << '\n';
    }
}
