#include "person.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"

namespace {

// One field's accessors and the lines its setter writes.
struct FieldCase {
    const char* name;
    void (Person::*set)(std::string);
    std::string (Person::*get)() const;
    const char* opening;
    const char* replaced;
    const char* kept;
};

const std::vector<FieldCase> FIELDS = {
    {"FirstName", &Person::setFirstName, &Person::getFirstName,
     "This person already has a first name: ", "Changing the first name",
     "Keeping the original first name"},
    {"LastName", &Person::setLastName, &Person::getLastName,
     "This person already has a last name: ", "Changing the last name",
     "Keeping the original last name"},
    {"EmailAddress", &Person::setEmailAddress, &Person::getEmailAddress,
     "This person already has an email address: ", "Changing the email address",
     "Keeping the original email address"},
    {"PhoneNumber", &Person::setPhoneNumber, &Person::getPhoneNumber,
     "This person already has a phone number: ", "Changing the phone number",
     "Keeping the original phone number"},
    {"BirthDate", &Person::setBirthDate, &Person::getBirthDate,
     "This person already has a birth date: ", "Changing the birth date",
     "Keeping the original birth date"},
};

void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.name; }

class PersonField : public testing::TestWithParam<FieldCase> {
protected:
    void set(Person& person, const std::string& value) const { (person.*GetParam().set)(value); }
    [[nodiscard]] std::string get(const Person& person) const { return (person.*GetParam().get)(); }

    // A record whose field holds the value, filled silently.
    [[nodiscard]] Person filledWith(const std::string& value) const {
        Person person;
        const ConsoleCapture console;
        set(person, value);
        return person;
    }

    [[nodiscard]] std::string question(const std::string& current,
                                       const std::string& proposed) const {
        return std::string(GetParam().opening) + current + "\nDo you want to replace it with " +
               proposed + "? (1-Yes, 2-No)\n";
    }
};

TEST_P(PersonField, FreshRecordIsBlankAndStoresSilently) {
    Person person;
    EXPECT_EQ(get(person), "---");
    const ConsoleCapture console("1\n");
    set(person, "Ada");
    EXPECT_EQ(get(person), "Ada");
    EXPECT_EQ(console.written(), "");
    EXPECT_EQ(console.unread(), "1\n");
}

TEST_P(PersonField, ReplacesOnlyWhenTheAnswerIsOne) {
    struct Answer {
        const char* typed;
        bool replaces;
    };
    const std::vector<Answer> answers = {
        {"1\n", true},   {"2\n", false},   {"0\n", false},          {"7\n", false},
        {"-1\n", false}, {"yes\n", false}, {"4294967297\n", false}, {"99999999999\n", false},
        {"", false},     {"+1\n", true},   {"01\n", true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.typed);
        Person person = filledWith("Old");
        const ConsoleCapture console(answer.typed);
        set(person, "New");
        const char* outcome = answer.replaces ? GetParam().replaced : GetParam().kept;
        EXPECT_EQ(console.written(), question("Old", "New") + outcome + "\n");
        EXPECT_EQ(get(person), answer.replaces ? "New" : "Old");
    }
}

TEST_P(PersonField, SameValueStillAsks) {
    Person person = filledWith("Same");
    const ConsoleCapture console("2\n");
    set(person, "Same");
    EXPECT_EQ(console.written(), question("Same", "Same") + GetParam().kept + "\n");
}

TEST_P(PersonField, ConfirmedBlankMakesTheNextSetSilent) {
    Person person = filledWith("Old");
    {
        const ConsoleCapture console("1\n");
        set(person, "---");
        EXPECT_EQ(get(person), "---");
    }
    const ConsoleCapture console;
    set(person, "Again");
    EXPECT_EQ(get(person), "Again");
    EXPECT_EQ(console.written(), "");
}

TEST_P(PersonField, FourDashesAreNotBlank) {
    Person person = filledWith("----");
    const ConsoleCapture console("2\n");
    set(person, "x");
    EXPECT_EQ(console.written(), question("----", "x") + GetParam().kept + "\n");
    EXPECT_EQ(get(person), "----");
}

TEST_P(PersonField, ReadsOnlyTheAnswer) {
    Person person = filledWith("Old");
    const ConsoleCapture console("1 rest\n");
    set(person, "New");
    EXPECT_EQ(console.unread(), " rest\n");
}

std::string fieldName(const testing::TestParamInfo<FieldCase>& field) { return field.param.name; }

INSTANTIATE_TEST_SUITE_P(AllFields, PersonField, testing::ValuesIn(FIELDS), fieldName);

TEST(PersonRecord, FieldsAreIndependent) {
    Person person;
    const ConsoleCapture console;
    person.setFirstName("A");
    person.setLastName("B");
    person.setEmailAddress("C");
    person.setPhoneNumber("D");
    person.setBirthDate("E");
    EXPECT_EQ(person.getFirstName() + person.getLastName() + person.getEmailAddress() +
                  person.getPhoneNumber() + person.getBirthDate(),
              "ABCDE");
}

}  // namespace
