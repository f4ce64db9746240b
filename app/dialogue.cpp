#include "dialogue.h"

#include <array>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "contact_list.h"
#include "decimal.h"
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

constexpr std::int32_t EXIT_CHOICE = 8;

void writeMenu() {
    std::cout << "Please make a choice:\n"
                 "1 - Add a record\n"
                 "2 - Add/Modify first name\n"
                 "3 - Add/Modify last name\n"
                 "4 - Add/Modify phone number\n"
                 "5 - Add/Modify email address\n"
                 "6 - Add/Modify birth date\n"
                 "7 - Print records\n"
                 "8 - Exit\n"
                 "Choice: ";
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

const char* modifyPrompt(Field field) {
    switch (field) {
        case Field::FirstName:
            return "Please enter the new first name: ";
        case Field::LastName:
            return "Please enter the new last name: ";
        case Field::PhoneNumber:
            return "Please enter the new phone number: ";
        case Field::EmailAddress:
            return "Please enter the new email address: ";
        case Field::BirthDate:
            return "Please enter the new birth date (mm/dd/yyyy): ";
    }
    return "";
}

void setField(Person& person, Field field, std::string value) {
    switch (field) {
        case Field::FirstName:
            person.setFirstName(std::move(value));
            return;
        case Field::LastName:
            person.setLastName(std::move(value));
            return;
        case Field::PhoneNumber:
            person.setPhoneNumber(std::move(value));
            return;
        case Field::EmailAddress:
            person.setEmailAddress(std::move(value));
            return;
        case Field::BirthDate:
            person.setBirthDate(std::move(value));
            return;
    }
}

// The add dialogue's questions, in the order it asks them.
constexpr std::array<std::pair<Field, const char*>, 5> ADD_PROMPTS = {{
    {Field::FirstName, "Enter the contact's first name (--- to leave blank): "},
    {Field::LastName, "Enter the contact's last name (--- to leave blank): "},
    {Field::EmailAddress, "Enter the contact's email address (--- to leave blank): "},
    {Field::PhoneNumber, "Enter the contact's phone number (--- to leave blank): "},
    {Field::BirthDate, "Enter the contact's birth date (--- to leave blank): "},
}};

// Collects text and writes it in large pieces: listing a million records costs a few
// thousand stream insertions instead of ten per record. A value as large as a batch goes out
// directly, so that what is held stays within a few batches, however long a value is.
class BatchedOutput {
public:
    BatchedOutput() { pending.reserve(OUTPUT_BATCH_SIZE); }
    ~BatchedOutput() { std::cout << pending; }
    BatchedOutput(const BatchedOutput&) = delete;
    BatchedOutput& operator=(const BatchedOutput&) = delete;
    BatchedOutput(BatchedOutput&&) = delete;
    BatchedOutput& operator=(BatchedOutput&&) = delete;

    // Starts the text of the next record: what was gathered goes out once a batch is full.
    BatchedOutput& next() {
        if (pending.size() >= OUTPUT_BATCH_SIZE) {
            std::cout << pending;
            pending.clear();
        }
        return *this;
    }

    BatchedOutput& operator<<(std::string_view piece) {
        if (piece.size() < OUTPUT_BATCH_SIZE) {
            pending += piece;
        } else {
            std::cout << pending << piece;
            pending.clear();
        }
        return *this;
    }

    BatchedOutput& operator<<(char c) {
        pending.push_back(c);
        return *this;
    }

private:
    std::string pending;
};

// The print format: names and birth date, phone, email, an empty line.
void writePrinted(BatchedOutput& out, const Person& person) {
    out.next() << person.getFirstName() << ' ' << person.getLastName() << " ("
               << person.getBirthDate() << ")\n"
               << person.getPhoneNumber() << '\n'
               << person.getEmailAddress() << "\n\n";
}

// One line of the selection listing: number, names, email, phone, birth date.
void writeListed(BatchedOutput& out, std::int32_t index, const Person& person) {
    out.next() << Decimal(index).text() << ") " << person.getFirstName() << ' '
               << person.getLastName() << ' ' << person.getEmailAddress() << ' '
               << person.getPhoneNumber() << ' ' << person.getBirthDate() << '\n';
}

// The selection listing: every record on one numbered line, counting from 0.
void writeListing(const ContactList& list) {
    BatchedOutput output;
    std::int32_t index = 0;
    for (const Person* person : list) {
        writeListed(output, index, *person);
        ++index;
    }
}

void performChoice(ContactList& list, std::int32_t choice) {
    switch (choice) {
        case 1:
            addContact(list);
            return;
        case 2:
            modifyField(list, Field::FirstName);
            return;
        case 3:
            modifyField(list, Field::LastName);
            return;
        case 4:
            modifyField(list, Field::PhoneNumber);
            return;
        case 5:
            modifyField(list, Field::EmailAddress);
            return;
        case 6:
            modifyField(list, Field::BirthDate);
            return;
        case 7:
            std::cout << "Printing the contacts\n";
            printContacts(list);
            return;
        default:
            std::cout << "I am sorry but I do not understand your choice. Please try again.\n";
            return;
    }
}

}  // namespace

bool streamsFailed() { return std::cin.bad() || std::cout.bad(); }

void addContact(ContactList& list) {
    std::cout << "Adding a new contact\n";
    auto person = std::make_unique<Person>();
    std::string input;
    for (const auto& [field, prompt] : ADD_PROMPTS) {
        if (!askToken(prompt, input)) {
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
    std::int32_t selection = NO_SELECTION;
    if (!readNumber(selection)) {
        return NO_SELECTION;
    }
    if (selection < 0 || selection >= list.getCount()) {
        return NO_SELECTION;
    }
    return selection;
}

void modifyField(const ContactList& list, Field field) {
    const std::int32_t index = chooseContact(list);
    if (index == NO_SELECTION) {
        return;
    }
    Person* person = list.get(index);
    std::string input;
    if (!askToken(modifyPrompt(field), input)) {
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
