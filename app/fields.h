#pragma once

// The five fields of a record, one table that the dialogue and the loader share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "person.h"

// The five fields of a record as the dialogue and the loader meet them: one row for each,
// with everything said and done for that field, and the orders in which they are asked for
// and read. The print and the listing write their formats out field by field; the record's
// own confirmation lines are the record's.

// The fields, in the order of their menu choices.
enum class Field { FirstName, LastName, PhoneNumber, EmailAddress, BirthDate };

struct FieldRow {
    Field field;
    std::int32_t choice;    // the menu choice that adds or modifies it
    const char* menuEntry;  // the menu's words after the choice's number
    const char* addPrompt;
    const char* modifyPrompt;
    void (Person::*set)(std::string value);
    std::string (Person::*get)() const;
};

// The rows, in the order of the Field values.
inline constexpr std::array<FieldRow, 5> FIELDS = {{
    {Field::FirstName, 2, "Add/Modify first name",
     "Enter the contact's first name (--- to leave blank): ", "Please enter the new first name: ",
     &Person::setFirstName, &Person::getFirstName},
    {Field::LastName, 3, "Add/Modify last name",
     "Enter the contact's last name (--- to leave blank): ", "Please enter the new last name: ",
     &Person::setLastName, &Person::getLastName},
    {Field::PhoneNumber, 4, "Add/Modify phone number",
     "Enter the contact's phone number (--- to leave blank): ",
     "Please enter the new phone number: ", &Person::setPhoneNumber, &Person::getPhoneNumber},
    {Field::EmailAddress, 5, "Add/Modify email address",
     "Enter the contact's email address (--- to leave blank): ",
     "Please enter the new email address: ", &Person::setEmailAddress, &Person::getEmailAddress},
    {Field::BirthDate, 6, "Add/Modify birth date",
     "Enter the contact's birth date (--- to leave blank): ",
     "Please enter the new birth date (mm/dd/yyyy): ", &Person::setBirthDate,
     &Person::getBirthDate},
}};

constexpr const FieldRow& rowOf(Field field) { return FIELDS[static_cast<std::size_t>(field)]; }

constexpr bool rowsFollowTheirFields() {
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
        if (static_cast<std::size_t>(FIELDS[i].field) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFollowTheirFields(), "each field's row stands at its Field value");

// The order of the add dialogue's questions.
inline constexpr std::array<Field, 5> ADD_ORDER = {
    Field::FirstName, Field::LastName, Field::EmailAddress, Field::PhoneNumber, Field::BirthDate};

// The order of a record's tokens in contacts.txt.
inline constexpr std::array<Field, 5> FILE_ORDER = {
    Field::FirstName, Field::LastName, Field::BirthDate, Field::EmailAddress, Field::PhoneNumber};
