/*
 * Runs the same set of tests over five fields of a record, reaching each one through pointers to
 * its setter and getter. A setter called on a blank field stores at once, while on a filled one it
 * writes a question and takes the answer from the input. A DialogueCapture therefore has to exist
 * before the call, both to supply that answer and to collect what is written. The expected text is
 * built from the wording kept in the field's own row.
 */
#include "person.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue_capture.h"
#include "session_text.h"

namespace {

// One field's accessors and the lines its setter writes.
struct FieldCase {
    const char* name;
    // These pointer types match the accessors' signatures exactly, so a setter taking a const
    // reference would no longer fit the table.
    void (Person::*set)(std::string);
    std::string (Person::*get)() const;
    session::FieldWording lines;
};

const std::vector<FieldCase> FIELDS = {
    {"FirstName", &Person::setFirstName, &Person::getFirstName, session::FIRST_NAME_WORDING},
    {"LastName", &Person::setLastName, &Person::getLastName, session::LAST_NAME_WORDING},
    {"EmailAddress", &Person::setEmailAddress, &Person::getEmailAddress,
     session::EMAIL_ADDRESS_WORDING},
    {"PhoneNumber", &Person::setPhoneNumber, &Person::getPhoneNumber,
     session::PHONE_NUMBER_WORDING},
    {"BirthDate", &Person::setBirthDate, &Person::getBirthDate, session::BIRTH_DATE_WORDING},
};

void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.name; }

class PersonField : public testing::TestWithParam<FieldCase> {
protected:
    void set(Person& person, const std::string& value) const { (person.*GetParam().set)(value); }
    [[nodiscard]] std::string get(const Person& person) const { return (person.*GetParam().get)(); }

    // A record whose field holds the value, filled silently.
    [[nodiscard]] Person filledWith(const std::string& value) const {
        Person person;
        const DialogueCapture dialogue;
        set(person, value);
        return person;
    }

    [[nodiscard]] std::string question(const std::string& current,
                                       const std::string& proposed) const {
        return std::string(GetParam().lines.opening) + current +
               "\nDo you want to replace it with " + proposed + "? (1-Yes, 2-No)\n";
    }
};

TEST_P(PersonField, FreshRecordIsBlankAndStoresSilently) {
    Person person;
    EXPECT_EQ(get(person), "---");
    // The waiting answer is bait: a setter that asked anyway would consume it, and the unread
    // check would show that.
    const DialogueCapture dialogue("1\n");
    set(person, "Ada");
    EXPECT_EQ(get(person), "Ada");
    EXPECT_EQ(dialogue.written(), "");
    EXPECT_EQ(dialogue.unread(), "1\n");
}

TEST_P(PersonField, ReplacesOnlyWhenTheAnswerIsOne) {
    struct Answer {
        const char* typed;
        bool replaces;
    };
    // 4294967297 is 2^32 + 1, which would pass for 1 if cut to 32 bits. The empty row is input
    // that ends before any answer, and it keeps the old value. "+1" and "01" replace because the
    // answer is compared as a number, not as text.
    const std::vector<Answer> answers = {
        {"1\n", true},   {"2\n", false},   {"0\n", false},          {"7\n", false},
        {"-1\n", false}, {"yes\n", false}, {"4294967297\n", false}, {"99999999999\n", false},
        {"", false},     {"+1\n", true},   {"01\n", true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.typed);
        // The capture inside filledWith has ended by the time it returns, so the two never
        // overlap.
        Person person = filledWith("Old");
        const DialogueCapture dialogue(answer.typed);
        set(person, "New");
        const std::string& outcome =
            answer.replaces ? GetParam().lines.replaced : GetParam().lines.kept;
        EXPECT_EQ(dialogue.written(), question("Old", "New") + outcome + "\n");
        EXPECT_EQ(get(person), answer.replaces ? "New" : "Old");
    }
}

TEST_P(PersonField, SameValueStillAsks) {
    Person person = filledWith("Same");
    const DialogueCapture dialogue("2\n");
    set(person, "Same");
    EXPECT_EQ(dialogue.written(), question("Same", "Same") + GetParam().lines.kept + "\n");
}

TEST_P(PersonField, ConfirmedBlankMakesTheNextSetSilent) {
    Person person = filledWith("Old");
    {
        // The inner block ends this capture before the next begins. The second has no input and
        // must stay empty, which proves that a stored "---" counts as blank again.
        const DialogueCapture dialogue("1\n");
        set(person, "---");
        EXPECT_EQ(get(person), "---");
    }
    const DialogueCapture dialogue;
    set(person, "Again");
    EXPECT_EQ(get(person), "Again");
    EXPECT_EQ(dialogue.written(), "");
}

TEST_P(PersonField, FourDashesAreNotBlank) {
    Person person = filledWith("----");
    const DialogueCapture dialogue("2\n");
    set(person, "x");
    EXPECT_EQ(dialogue.written(), question("----", "x") + GetParam().lines.kept + "\n");
    EXPECT_EQ(get(person), "----");
}

TEST_P(PersonField, ReadsOnlyTheAnswer) {
    Person person = filledWith("Old");
    // Reading stops right after the number, leaving the space and the line end for whatever reads
    // next.
    const DialogueCapture dialogue("1 rest\n");
    set(person, "New");
    EXPECT_EQ(dialogue.unread(), " rest\n");
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique.
std::string fieldName(const testing::TestParamInfo<FieldCase>& field) { return field.param.name; }

INSTANTIATE_TEST_SUITE_P(AllFields, PersonField, testing::ValuesIn(FIELDS), fieldName);

TEST(PersonRecord, FieldsAreIndependent) {
    Person person;
    const DialogueCapture dialogue;
    person.setFirstName("A");
    person.setLastName("B");
    person.setEmailAddress("C");
    person.setPhoneNumber("D");
    person.setBirthDate("E");
    // If the first two fields shared storage, the second set would find "A", get no answer and
    // keep it, giving "AACDE".
    EXPECT_EQ(person.getFirstName() + person.getLastName() + person.getEmailAddress() +
                  person.getPhoneNumber() + person.getBirthDate(),
              "ABCDE");
}

}  // namespace
