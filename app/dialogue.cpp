#include "dialogue.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "contact_list.h"
#include "decimal.h"
#include "fields.h"
#include "out_of_memory.h"
#include "person.h"

namespace {

// What the dialogue asks of standard input. A failure to read or write shows as the stream's
// bad(), the end of the input as eof() without it; none of the dialogue looks at errno.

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

// True once nothing more will be read: standard input ended, or a standard stream failed.
bool inputStopped() { return (std::cin.fail() && std::cin.eof()) || streamsFailed(); }

// After a read that found no number, clears the error and drops the rest of that line, so the
// next read starts afresh. Does nothing when the last read succeeded.
void recoverInput() {
    if (!std::cin.fail() || streamsFailed()) {
        return;
    }
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

constexpr std::int32_t ADD_CHOICE = 1;
constexpr std::int32_t PRINT_CHOICE = 7;
constexpr std::int32_t EXIT_CHOICE = 8;

void writeMenu() {
    std::cout << "Please make a choice:\n" << Decimal(ADD_CHOICE).text() << " - Add a record\n";
    for (const FieldRow& row : FIELDS) {
        std::cout << Decimal(row.choice).text() << " - " << row.menuEntry << '\n';
    }
    std::cout << Decimal(PRINT_CHOICE).text() << " - Print records\n"
              << Decimal(EXIT_CHOICE).text() << " - Exit\n"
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
// no stream insertion. The buffer sends them in writes of its whole size. Nothing is held
// outside it, so that what was formatted goes out before a diagnostic, as all output does. A
// failed write makes std::cout bad, as a failed insertion would.
class BatchedOutput {
public:
    BatchedOutput() : buffer(std::cout.rdbuf()), failed(std::cout.bad()) {}
    ~BatchedOutput() {
        if (failed) {
            std::cout.setstate(std::ios::badbit);
        }
    }
    BatchedOutput(const BatchedOutput&) = delete;
    BatchedOutput& operator=(const BatchedOutput&) = delete;

    BatchedOutput& operator<<(std::string_view piece) {
        const auto size = static_cast<std::streamsize>(piece.size());
        if (!failed && buffer->sputn(piece.data(), size) != size) {
            failed = true;
        }
        return *this;
    }

private:
    std::streambuf* buffer;
    bool failed;
};

// A field of a record's text, and what follows it.
struct Shown {
    Field field;
    std::string_view after;
};

// The print: names and birth date, phone, email, an empty line.
constexpr std::array<Shown, 5> PRINT_ORDER = {{
    {Field::FirstName, " "},
    {Field::LastName, " ("},
    {Field::BirthDate, ")\n"},
    {Field::PhoneNumber, "\n"},
    {Field::EmailAddress, "\n\n"},
}};

// A line of the selection listing, after its number: names, email, phone, birth date.
constexpr std::array<Shown, 5> LISTING_ORDER = {{
    {Field::FirstName, " "},
    {Field::LastName, " "},
    {Field::EmailAddress, " "},
    {Field::PhoneNumber, " "},
    {Field::BirthDate, "\n"},
}};

template <const std::array<Shown, 5>& Order>
void writeFields(BatchedOutput& out, const Person& person) {
    visitInTurn<Order.size()>([&out, &person](auto index) {
        constexpr Shown SHOWN = Order[decltype(index)::value];
        out << (person.*GETTER<SHOWN.field>)() << SHOWN.after;
        return true;
    });
}

void writePrinted(BatchedOutput& out, const Person& person) {
    writeFields<PRINT_ORDER>(out, person);
}

// The selection listing: every record on one line, numbered by its position from 0.
void writeListing(const ContactList& list) {
    BatchedOutput output;
    std::int32_t position = 0;
    for (const Person* person : list) {
        writeFields<LISTING_ORDER>(output << Decimal(position).text() << ") ", *person);
        ++position;
    }
}

void performChoice(ContactList& list, std::int32_t choice) {
    if (choice == ADD_CHOICE) {
        addContact(list);
    } else if (const FieldRow* row = rowOfChoice(choice)) {
        modifyField(list, row->field);
    } else if (choice == PRINT_CHOICE) {
        std::cout << "Printing the contacts\n";
        printContacts(list);
    } else {
        std::cout << "I am sorry but I do not understand your choice. Please try again.\n";
    }
}

}  // namespace

bool streamsFailed() { return std::cin.bad() || std::cout.bad(); }

void addContact(ContactList& list) {
    std::cout << "Adding a new contact\n";
    auto person = std::make_unique<Person>();
    std::string input;
    for (const Field field : ADD_ORDER) {
        if (!askToken(rowOf(field).addPrompt, input)) {
            return;
        }
        setField(*person, field, input);
    }
    list.append(person.release());
}

void printContacts(const ContactList& list) {
    std::cout << "\n- List of contacts -----\n\n";
    BatchedOutput output;
    for (const Person* person : list) {
        writePrinted(output, *person);
    }
}

void printContact(const Person& person) {
    BatchedOutput output;
    writePrinted(output, person);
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

void runMenu(ContactList& list) {
    for (;;) {
        writeMenu();
        const std::int32_t choice = readChoice();
        if (inputStopped()) {
            break;
        }
        if (choice == EXIT_CHOICE) {
            std::cout << "The program will now terminate, good-bye!\n";
            return;
        }
        performChoice(list, choice);
        if (inputStopped()) {
            break;
        }
        recoverInput();
        // Input that ends while the rest of a line is dropped shows at the next menu's read;
        // a failure there ends the run before anything more is written.
        if (streamsFailed()) {
            break;
        }
    }
    // Input ran out or failed: end the last prompt's line, so that a shell prompt or the
    // diagnostic starts on a fresh one.
    std::cout << '\n';
}
