#include "person.h"

#include <cstdint>
#include <iostream>
#include <utility>

namespace {

// The lines a setter writes when its field already holds a value.
struct FieldWording {
    const char* opening;
    const char* replaced;
    const char* kept;
};

constexpr FieldWording FIRST_NAME{"This person already has a first name: ",
                                  "Changing the first name", "Keeping the original first name"};
constexpr FieldWording LAST_NAME{"This person already has a last name: ", "Changing the last name",
                                 "Keeping the original last name"};
constexpr FieldWording EMAIL_ADDRESS{
    "This person already has an email address: ", "Changing the email address",
    "Keeping the original email address"};
constexpr FieldWording PHONE_NUMBER{
    "This person already has a phone number: ", "Changing the phone number",
    "Keeping the original phone number"};
constexpr FieldWording BIRTH_DATE{"This person already has a birth date: ",
                                  "Changing the birth date", "Keeping the original birth date"};

// Reads the yes/no answer. Only a successful read of exactly 1 is a yes: a word, an
// out-of-range number or the end of input all keep the field. The stream is left as the
// read left it; recovering it is the caller's business.
bool userConfirms() {
    std::int32_t answer = 0;
    return (std::cin >> answer) && answer == 1;
}

// Replaces a filled field's value once the user confirms it; asks even when the new value
// equals the old. Out of line: the loader fills only blank fields, which never get here.
[[gnu::noinline]] void confirmReplace(std::string& field, std::string& value,
                                      const FieldWording& wording) {
    std::cout << wording.opening << field << '\n';
    std::cout << "Do you want to replace it with " << value << "? (1-Yes, 2-No)\n";
    if (!userConfirms()) {
        std::cout << wording.kept << '\n';
        return;
    }
    std::cout << wording.replaced << '\n';
    field = std::move(value);
}

// Stores the value into a blank field silently; asks before replacing a filled one. The value
// is moved once, into the field.
inline void assign(std::string& field, std::string& value, const FieldWording& wording) {
    if (field == BLANK_VALUE) {
        field = std::move(value);
    } else {
        confirmReplace(field, value, wording);
    }
}

}  // namespace

Person::Person()
    : firstName(BLANK_VALUE),
      lastName(BLANK_VALUE),
      emailAddress(BLANK_VALUE),
      phoneNumber(BLANK_VALUE),
      birthDate(BLANK_VALUE) {}

void Person::setFirstName(std::string value) { assign(firstName, value, FIRST_NAME); }

void Person::setLastName(std::string value) { assign(lastName, value, LAST_NAME); }

void Person::setEmailAddress(std::string value) { assign(emailAddress, value, EMAIL_ADDRESS); }

void Person::setPhoneNumber(std::string value) { assign(phoneNumber, value, PHONE_NUMBER); }

void Person::setBirthDate(std::string value) { assign(birthDate, value, BIRTH_DATE); }
