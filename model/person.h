#pragma once

// One contact: five fields, and the confirmation before a filled one is replaced.
#include <string>
#include <string_view>

// The one marker of an empty field, compared exactly: "----" or "-" are ordinary values.
inline constexpr std::string_view BLANK_VALUE = "---";

// One contact. Every field starts blank ("---"). A setter stores a value at once into a
// blank field; a filled field is replaced only after the user confirms on the console, so
// the setters write to std::cout and read the answer from std::cin themselves.
class Person {
public:
    Person();

    [[nodiscard]] std::string getFirstName() const { return firstName; }
    [[nodiscard]] std::string getLastName() const { return lastName; }
    [[nodiscard]] std::string getEmailAddress() const { return emailAddress; }
    [[nodiscard]] std::string getPhoneNumber() const { return phoneNumber; }
    [[nodiscard]] std::string getBirthDate() const { return birthDate; }

    void setFirstName(std::string value);
    void setLastName(std::string value);
    void setEmailAddress(std::string value);
    void setPhoneNumber(std::string value);
    void setBirthDate(std::string value);

private:
    std::string firstName;
    std::string lastName;
    std::string emailAddress;
    std::string phoneNumber;
    std::string birthDate;
};
