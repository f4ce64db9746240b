#pragma once

// What the program writes in a session, and the generated book the whole-program tests and
// the large loader tests use: one copy of each text, for every test that expects it.
#include <cstring>
#include <fstream>
#include <string>

namespace session {

inline const std::string MENU =
    "Please make a choice:\n1 - Add a record\n2 - Add/Modify first name\n"
    "3 - Add/Modify last name\n4 - Add/Modify phone number\n5 - Add/Modify email address\n"
    "6 - Add/Modify birth date\n7 - Print records\n8 - Exit\nChoice: ";
inline const std::string LOADING = "\n- Loading contacts -----\n";
inline const std::string GOOD_BYE = "The program will now terminate, good-bye!\n";
inline const std::string ADDING = "Adding a new contact\n";
// The add dialogue's prompts, in the order it asks them.
inline const std::string ADD_PROMPTS[] = {
    "Enter the contact's first name (--- to leave blank): ",
    "Enter the contact's last name (--- to leave blank): ",
    "Enter the contact's email address (--- to leave blank): ",
    "Enter the contact's phone number (--- to leave blank): ",
    "Enter the contact's birth date (--- to leave blank): ",
};
inline const std::string ADD_FIRST_NAME = ADDING + ADD_PROMPTS[0];
inline const std::string CHOOSE = "Please choose the number of the contact you wish to modify\n";

// The modify dialogue's prompt for a new value of each field.
inline const std::string NEW_FIRST_NAME = "Please enter the new first name: ";
inline const std::string NEW_LAST_NAME = "Please enter the new last name: ";
inline const std::string NEW_EMAIL_ADDRESS = "Please enter the new email address: ";
inline const std::string NEW_PHONE_NUMBER = "Please enter the new phone number: ";
inline const std::string NEW_BIRTH_DATE = "Please enter the new birth date (mm/dd/yyyy): ";

// The lines a field's setter writes when the field already holds a value: before the value,
// and when it is replaced or kept.
struct FieldWording {
    std::string opening;
    std::string replaced;
    std::string kept;
};
inline const FieldWording FIRST_NAME_WORDING = {
    "This person already has a first name: ", "Changing the first name",
    "Keeping the original first name"};
inline const FieldWording LAST_NAME_WORDING = {
    "This person already has a last name: ", "Changing the last name",
    "Keeping the original last name"};
inline const FieldWording EMAIL_ADDRESS_WORDING = {
    "This person already has an email address: ", "Changing the email address",
    "Keeping the original email address"};
inline const FieldWording PHONE_NUMBER_WORDING = {
    "This person already has a phone number: ", "Changing the phone number",
    "Keeping the original phone number"};
inline const FieldWording BIRTH_DATE_WORDING = {
    "This person already has a birth date: ", "Changing the birth date",
    "Keeping the original birth date"};

// The one diagnostic line of a failure, with the system's own text for the errno error
// (none for 0), as this system's C library words it.
inline std::string diagnostic(const std::string& what, int error = 0) {
    return "addressbook: " + what + (error != 0 ? std::string(": ") + std::strerror(error) : "") +
           "\n";
}

// What the loader writes when it has loaded count records.
inline std::string loaded(long long count) {
    return LOADING + std::to_string(count) + " contacts were loaded successfully from the file\n";
}

// The generated book: record i is "First<i> Last<i>", born 01/01/1970, "person<i>@example.org",
// phone "555-<i>".
struct Generated {
    std::string first, last, birth, email, phone;
};

inline Generated generated(long long i) {
    const std::string n = std::to_string(i);
    return {"First" + n, "Last" + n, "01/01/1970", "person" + n + "@example.org", "555-" + n};
}

// Writes the first count generated records into a contacts file, one a line, LF line ends.
inline void writeGenerated(const char* name, long long count) {
    std::ofstream file(name, std::ios::binary);
    for (long long i = 0; i < count; ++i) {
        const Generated record = generated(i);
        file << record.first << ' ' << record.last << ' ' << record.birth << ' ' << record.email
             << ' ' << record.phone << '\n';
    }
}

// The print of the first count generated records, after choice 7.
inline std::string printed(long long count) {
    std::string text = "Printing the contacts\n\n- List of contacts -----\n\n";
    for (long long i = 0; i < count; ++i) {
        const Generated record = generated(i);
        text += record.first + " " + record.last + " (" + record.birth + ")\n" + record.phone +
                "\n" + record.email + "\n\n";
    }
    return text;
}

// The selection listing of the first count generated records.
inline std::string listed(long long count) {
    std::string text = CHOOSE;
    for (long long i = 0; i < count; ++i) {
        const Generated record = generated(i);
        text += std::to_string(i) + ") " + record.first + " " + record.last + " " + record.email +
                " " + record.phone + " " + record.birth + "\n";
    }
    return text;
}

}  // namespace session
