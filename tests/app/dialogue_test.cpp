#include "dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "buffer_space.h"
#include "descriptor_buffers.h"
#include "descriptor_files.h"
#include "dialogue_capture.h"
#include "failing_input.h"
#include "failing_output.h"
#include "injected_faults.h"
#include "records.h"
#include "seams.h"
#include "session_text.h"
#include "stream_redirect.h"
#include "temp_directory.h"

namespace {

using session::MENU;

using session::ADD_PROMPTS;

TEST(PrintContact, WritesNamesAndBirthDateThenPhoneThenEmail) {
    ContactBook book;
    const Person& person = addRecord(book, "A", "B", "C", "D", "E");
    const DialogueCapture dialogue;
    printContact(person);
    EXPECT_EQ(dialogue.written(), "A B (E)\nD\nC\n\n");
}

TEST(PrintContacts, WritesHeadingThenRecordsInOrder) {
    ContactBook book;
    addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "12/10/1815");
    addRecord(book, "---", "---", "---", "---", "---");
    const DialogueCapture dialogue;
    printContacts(book.list());
    EXPECT_EQ(dialogue.written(),
              "\n- List of contacts -----\n\n"
              "Ada Lovelace (12/10/1815)\n555-0100\nada@example.org\n\n"
              "--- --- (---)\n---\n---\n\n");
}

TEST(ChooseContact, AcceptsOnlyANumberThatNamesARecord) {
    struct Case {
        const char* typed;
        std::int32_t selected;
        const char* unread;
    };
    const std::vector<Case> cases = {
        {"0\n", 0, "\n"},
        {"1\n", 1, "\n"},
        {"2\n", NO_SELECTION, "\n"},
        {"-1\n", NO_SELECTION, "\n"},
        {"1x\n", 1, "x\n"},
        {"+1\n", 1, "\n"},
        {"one\n", NO_SELECTION, "one\n"},
        {"4294967297\n", NO_SELECTION, "\n"},
        {"", NO_SELECTION, ""},
    };
    ContactBook book;
    addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "12/10/1815");
    addRecord(book, "Alan", "Turing", "alan@example.org", "555-0199", "06/23/1912");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        const DialogueCapture dialogue(test.typed);
        EXPECT_EQ(chooseContact(book.list()), test.selected);
        EXPECT_EQ(dialogue.written(), session::CHOOSE +
                                          "0) Ada Lovelace ada@example.org 555-0100 12/10/1815\n"
                                          "1) Alan Turing alan@example.org 555-0199 06/23/1912\n");
        EXPECT_EQ(dialogue.unread(), test.unread);
    }
}

TEST(ChooseContact, RefusesEveryNumberOnAnEmptyList) {
    const ContactBook book;
    const DialogueCapture dialogue("0\n");
    EXPECT_EQ(chooseContact(book.list()), NO_SELECTION);
    EXPECT_EQ(dialogue.written(), session::CHOOSE);
}

TEST(AddContact, StoresTheFiveAnswersInDialogueOrder) {
    ContactBook book;
    const DialogueCapture dialogue("Ada Lovelace\nada@example.org 555-0100\n12/10/1815\n");
    addContact(book);
    ASSERT_EQ(book.list().getCount(), 1);
    EXPECT_EQ(fieldsOf(*book.list().get(0)), "Ada|Lovelace|ada@example.org|555-0100|12/10/1815");
    std::string expected = session::ADDING;
    for (const std::string& prompt : ADD_PROMPTS) {
        expected += prompt;
    }
    EXPECT_EQ(dialogue.written(), expected);
}

TEST(AddContact, InputEndingAtAnyPromptAppendsNothing) {
    const std::string answers[] = {"a\n", "b\n", "c\n", "d\n"};
    for (std::size_t given = 0; given < 5; ++given) {
        SCOPED_TRACE(testing::Message() << given << " answers given");
        std::string typed;
        std::string expected = session::ADDING;
        for (std::size_t i = 0; i < given; ++i) {
            typed += answers[i];
        }
        for (std::size_t i = 0; i <= given; ++i) {
            expected += ADD_PROMPTS[i];
        }
        ContactBook book;
        const DialogueCapture dialogue(typed);
        addContact(book);
        EXPECT_EQ(book.list().getCount(), 0);
        EXPECT_EQ(dialogue.written(), expected);
    }
}

TEST(ModifyField, InputEndingBeforeTheValueCallsNoSetter) {
    ContactBook book;
    const Person& person =
        addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    const DialogueCapture dialogue("0\n");
    modifyField(book.list(), Field::LastName);
    EXPECT_EQ(fieldsOf(person), "Ada|Lovelace|ada@example.org|555-0100|1815");
    EXPECT_EQ(dialogue.written(), session::CHOOSE +
                                      "0) Ada Lovelace ada@example.org 555-0100 1815\n" +
                                      session::NEW_LAST_NAME);
}

TEST(ModifyField, EachFieldHasItsPromptAndSetter) {
    struct Case {
        Field field;
        std::string prompt;
        const char* fields;
    };
    const std::vector<Case> cases = {
        {Field::FirstName, session::NEW_FIRST_NAME, "new|---|---|---|---"},
        {Field::LastName, session::NEW_LAST_NAME, "---|new|---|---|---"},
        {Field::PhoneNumber, session::NEW_PHONE_NUMBER, "---|---|---|new|---"},
        {Field::EmailAddress, session::NEW_EMAIL_ADDRESS, "---|---|new|---|---"},
        {Field::BirthDate, session::NEW_BIRTH_DATE, "---|---|---|---|new"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.prompt);
        ContactBook book;
        const Person& person = addRecord(book, "---", "---", "---", "---", "---");
        const DialogueCapture dialogue("0\nnew\n");
        modifyField(book.list(), test.field);
        EXPECT_EQ(fieldsOf(person), test.fields);
        EXPECT_EQ(dialogue.written(), session::CHOOSE + "0) --- --- --- --- ---\n" + test.prompt);
    }
}

// Where a run that stops early must end, on a book that holds Ada Lovelace: the end of
// what it wrote, and what the book then holds.
struct StopCase {
    const char* name;
    const char* typed;
    std::string outputEnd;
    std::int32_t records;
    const char* lastName;
};

// Runs the menu with standard input from the buffer, and checks where it stopped and whether
// it says that a standard stream failed.
void expectStop(const StopCase& test, std::streambuf& input, bool failed) {
    ContactBook book;
    const Person& person =
        addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    std::ostringstream output;
    {
        const StreamRedirect redirect(&input, output.rdbuf());
        runMenu(book);
        EXPECT_EQ((dialogueStop() == Stop::Failure), failed);
    }
    const std::string written = output.str();
    const std::string end = test.outputEnd;
    ASSERT_GE(written.size(), end.size());
    EXPECT_EQ(written.substr(written.size() - end.size()), end);
    EXPECT_EQ(book.list().getCount(), test.records);
    EXPECT_EQ(person.getLastName(), test.lastName);
}

// Wherever standard input ends, the loop stops after one line end, and nothing is
// half-done: no record from a cut-short dialogue, no change from a cut-short modify.
TEST(RunMenu, EndOfInputAtEveryKindOfReadEndsTheLoop) {
    const std::vector<StopCase> cases = {
        {"menu", "", "Choice: \n", 1, "Lovelace"},
        {"menu after a word", "what\n", "Choice: \n", 1, "Lovelace"},
        {"first add prompt", "1\n", "(--- to leave blank): \n", 1, "Lovelace"},
        {"last add prompt", "1\na b c d\n", "birth date (--- to leave blank): \n", 1, "Lovelace"},
        {"selection", "3\n", "1815\n\n", 1, "Lovelace"},
        {"new value", "3\n0\n", "new last name: \n", 1, "Lovelace"},
        {"confirmation", "3\n0\nByron\n", session::LAST_NAME_WORDING.kept + "\n\n", 1, "Lovelace"},
        {"after a full add", "1\na b c d e", "Choice: \n", 2, "Lovelace"},
        {"after a confirmed change", "3\n0\nByron\n1", "Choice: \n", 1, "Byron"},
    };
    for (const StopCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::istringstream typed(test.typed);
        expectStop(test, *typed.rdbuf(), false);
    }
}

// Wherever a read fails, the run stops there as at the end of input, with the stream bad: a
// value the failure may have cut is not used, nothing half-done is applied, and nothing more
// is asked, not even a line dropped after a word.
TEST(RunMenu, ReadErrorAtEveryKindOfReadEndsTheRunAsFailed) {
    // The read error comes right after the typed bytes.
    const std::vector<StopCase> cases = {
        {"menu", "", "Choice: \n", 1, "Lovelace"},
        {"menu, inside a number", "7", "Choice: \n", 1, "Lovelace"},
        {"first add prompt", "1\n", "(--- to leave blank): \n", 1, "Lovelace"},
        {"last add prompt, inside the token", "1\na b c d e", "birth date (--- to leave blank): \n",
         1, "Lovelace"},
        {"selection", "3\n", "1815\n\n", 1, "Lovelace"},
        {"new value", "3\n0\n", "new last name: \n", 1, "Lovelace"},
        {"confirmation, inside the answer", "3\n0\nByron\n1",
         session::LAST_NAME_WORDING.kept + "\n\n", 1, "Lovelace"},
        {"dropping the rest of a line after a word", "x yy",
         "I am sorry but I do not understand your choice. Please try again.\n\n", 1, "Lovelace"},
    };
    for (const StopCase& test : cases) {
        SCOPED_TRACE(test.name);
        FailingInput failing(std::string(test.typed) + "\n8\n", std::strlen(test.typed), std::cin);
        expectStop(test, failing, true);
    }
}

// Once standard output fails, nobody sees the questions: the loop ends at the next check,
// however much input is still there to read, and says that a standard stream failed.
TEST(RunMenu, OutputFailureEndsTheLoopWhileInputLasts) {
    for (const std::size_t room : {std::size_t{0}, MENU.size() + 10}) {
        SCOPED_TRACE(testing::Message() << "output fails after " << room << " bytes");
        ContactBook book;
        addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
        std::istringstream typed("7\n7\n7\n8\n");
        FailingOutput output(room);
        {
            const StreamRedirect redirect(typed.rdbuf(), &output);
            runMenu(book);
            EXPECT_TRUE((dialogueStop() == Stop::Failure));
            std::cout.clear();
        }
        std::string unread;
        std::getline(typed, unread, '\0');
        EXPECT_EQ(unread, "\n7\n7\n8\n") << "read on after the output failed";
        EXPECT_EQ(output.written(), (MENU + "Printing the contacts\n").substr(0, room));
    }
}

// A write of the print or the listing that fails makes standard output bad at once, as a
// failed insertion would, whatever is written after it.
TEST(BatchedOutput, AFailedWriteMakesStandardOutputBad) {
    ContactBook book;
    addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    for (const bool listing : {false, true}) {
        SCOPED_TRACE(listing ? "the listing" : "the print");
        std::istringstream typed;
        // Room for the heading and the first words of the record.
        FailingOutput output(listing ? session::CHOOSE.size() + 10 : 40);
        const StreamRedirect redirect(typed.rdbuf(), &output);
        if (listing) {
            (void)chooseContact(book.list());
        } else {
            printContacts(book.list());
        }
        EXPECT_TRUE(std::cout.bad());
        std::cout.clear();
    }
}

TEST(RunMenu, ChoiceEightSaysGoodByeAndReadsNoFurther) {
    ContactBook book;
    const DialogueCapture dialogue("8\n1\n");
    runMenu(book);
    EXPECT_EQ(dialogue.written(), MENU + "The program will now terminate, good-bye!\n");
    EXPECT_EQ(dialogue.unread(), "\n1\n");
}

TEST(RunMenu, FailedNumberReadsDropTheRestOfTheLine) {
    ContactBook book;
    addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    // A word at the menu, the selection and the confirmation: the 7 after each is dropped.
    const DialogueCapture dialogue("x 7\n3\nx 7\n3\n0\nByron\nx 7\n8\n");
    runMenu(book);
    EXPECT_EQ(dialogue.written().find("Printing"), std::string::npos);
    EXPECT_EQ(book.list().get(0)->getLastName(), "Lovelace");
}

// Output that spans several of the batches it is written in must come out whole and in
// order, each batch once.
TEST(BatchedOutput, PrintAndListingOfManyRecordsAreExact) {
    constexpr int RECORDS = 5000;
    ContactBook book;
    std::string printed = "\n- List of contacts -----\n\n";
    std::string listed = session::CHOOSE;
    for (int i = 0; i < RECORDS; ++i) {
        const std::string n = std::to_string(i);
        addRecord(book, "First" + n, "Last" + n, "person" + n + "@example.org", "555-" + n,
                  "1/" + n);
        printed += "First" + n + " Last" + n + " (1/" + n + ")\n555-" + n + "\nperson" + n +
                   "@example.org\n\n";
        listed += n + ") First" + n + " Last" + n + " person" + n + "@example.org 555-" + n +
                  " 1/" + n + "\n";
    }
    ASSERT_GT(printed.size(), 3 * DESCRIPTOR_BUFFER_SIZE);
    ASSERT_GT(listed.size(), 3 * DESCRIPTOR_BUFFER_SIZE);
    {
        const DialogueCapture dialogue;
        printContacts(book.list());
        EXPECT_TRUE(dialogue.written() == printed) << "the print differs";
    }
    const DialogueCapture dialogue("-1\n");
    EXPECT_EQ(chooseContact(book.list()), NO_SELECTION);
    EXPECT_TRUE(dialogue.written() == listed) << "the selection listing differs";
}

// A value larger than a batch goes out between the text around it, once and whole.
TEST(BatchedOutput, ValueLargerThanABatchComesOutInItsPlace) {
    const std::string huge(3 * DESCRIPTOR_BUFFER_SIZE + 5, 'x');
    ContactBook book;
    addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    addRecord(book, "Grace", huge, "grace@example.org", "555-0142", "1906");
    addRecord(book, "Alan", "Turing", "alan@example.org", "555-0199", "1912");
    {
        const DialogueCapture dialogue;
        printContacts(book.list());
        EXPECT_TRUE(dialogue.written() ==
                    "\n- List of contacts -----\n\n"
                    "Ada Lovelace (1815)\n555-0100\nada@example.org\n\n"
                    "Grace " +
                        huge +
                        " (1906)\n555-0142\ngrace@example.org\n\n"
                        "Alan Turing (1912)\n555-0199\nalan@example.org\n\n")
            << "the print differs";
    }
    const DialogueCapture dialogue("-1\n");
    EXPECT_EQ(chooseContact(book.list()), NO_SELECTION);
    EXPECT_TRUE(dialogue.written() == session::CHOOSE +
                                          "0) Ada Lovelace ada@example.org 555-0100 1815\n"
                                          "1) Grace " +
                                          huge +
                                          " grace@example.org 555-0142 1906\n"
                                          "2) Alan Turing alan@example.org 555-0199 1912\n")
        << "the selection listing differs";
}

// For its lifetime, std::cout writes into a file through a descriptor buffer of the program's
// size, and every write that reaches the system is kept.
class OutputThroughDescriptor {
public:
    OutputThroughDescriptor()
        : descriptor(createFile("output")),
          writer(descriptor, space.get()),
          saved(std::cout.rdbuf(&writer)) {
        faults.recordWrites(descriptor);
    }
    ~OutputThroughDescriptor() {
        std::cout.rdbuf(saved);
        closeDescriptor(descriptor);
    }
    OutputThroughDescriptor(const OutputThroughDescriptor&) = delete;
    OutputThroughDescriptor& operator=(const OutputThroughDescriptor&) = delete;

    // The sizes of the writes so far, and the largest of them.
    [[nodiscard]] std::vector<std::size_t> writes() const { return faults.writes(); }
    [[nodiscard]] std::size_t largestWrite() const {
        const std::vector<std::size_t> sizes = writes();
        return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    }

private:
    const TempDirectory directory;
    const int descriptor;
    InjectedFaults faults;
    Space space{DESCRIPTOR_BUFFER_SIZE};
    DescriptorWriter writer;
    std::streambuf* saved;
};

// Output goes to the system once before each read, so that the prompt shows, and otherwise
// only in batches: a long print and listing cost a few writes each, not one a record.
TEST(RunMenu, OutputIsWrittenBeforeEachReadAndOtherwiseInBatches) {
    constexpr int RECORDS = 20'000;
    ContactBook book;
    for (int i = 0; i < RECORDS; ++i) {
        addRecord(book, "Ada", "Lovelace", "ada@example.org", "555-0100", "1815");
    }
    const DialogueCapture dialogue("7\n2\n-1\n8\n");
    std::vector<std::size_t> writes;
    {
        const OutputThroughDescriptor output;
        runMenu(book);
        std::cout.flush();
        writes = output.writes();
    }
    std::size_t written = 0;
    for (const std::size_t size : writes) {
        written += size;
    }
    EXPECT_GT(written, std::size_t{RECORDS} * 2 * 30);
    const std::size_t batches = written / DESCRIPTOR_BUFFER_SIZE + 1;
    EXPECT_LE(writes.size(), batches + 5) << "the print and the listing are not batched";
    // Every write is of the whole buffer, and none larger, but the flush before a read (four:
    // the menu's, the selection's, the menu's twice more) and the one at the end.
    const auto shortWrites = std::count_if(writes.begin(), writes.end(), [](std::size_t size) {
        return size < DESCRIPTOR_BUFFER_SIZE;
    });
    EXPECT_EQ(shortWrites, 4 + 1) << "output is written where nothing is read";
    EXPECT_LE(*std::max_element(writes.begin(), writes.end()), DESCRIPTOR_BUFFER_SIZE);
}

// What the print and the listing hold before they write stays within the output's buffer,
// whatever a record's values: a value larger than the buffer is written as it comes, and the
// rest never piles up. The largest write shows what was held.
TEST(BatchedOutput, HoldsAboutABatchAtMostWhateverTheValues) {
    struct HeldCase {
        const char* name;
        std::size_t longValue;  // the length of one record's last name, or 0
    };
    const HeldCase cases[] = {{"ordinary records", 0},
                              {"a last name of a mebibyte", std::size_t{1} << 20}};
    for (const HeldCase& test : cases) {
        SCOPED_TRACE(test.name);
        ContactBook book;
        for (int i = 0; i < 10'000; ++i) {
            const bool longOne = test.longValue > 0 && i == 5'000;
            addRecord(book, "Ada", longOne ? std::string(test.longValue, 'x') : "Lovelace",
                      "ada@example.org", "555-0100", "1815");
        }
        const std::size_t bound = DESCRIPTOR_BUFFER_SIZE;
        const DialogueCapture dialogue("-1\n");
        const OutputThroughDescriptor output;
        printContacts(book.list());
        std::cout.flush();
        EXPECT_LE(output.largestWrite(), bound) << "the print held too much";
        EXPECT_EQ(chooseContact(book.list()), NO_SELECTION);
        EXPECT_LE(output.largestWrite(), bound) << "the listing held too much";
    }
}

}  // namespace
