#pragma once

// The floor's record: five strings, each made once, straight from its token.
#include <string>
#include <string_view>

// A record of five strings, with getters that return copies, as the program's record has.
class Record {
public:
    Record(std::string_view first, std::string_view last, std::string_view birth,
           std::string_view email, std::string_view phone)
        : firstName(first),
          lastName(last),
          birthDate(birth),
          emailAddress(email),
          phoneNumber(phone) {}

    [[nodiscard]] std::string getFirstName() const { return firstName; }
    [[nodiscard]] std::string getLastName() const { return lastName; }
    [[nodiscard]] std::string getBirthDate() const { return birthDate; }
    [[nodiscard]] std::string getEmailAddress() const { return emailAddress; }
    [[nodiscard]] std::string getPhoneNumber() const { return phoneNumber; }

private:
    std::string firstName;
    std::string lastName;
    std::string birthDate;
    std::string emailAddress;
    std::string phoneNumber;
};
