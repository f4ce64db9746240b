// Typed input that no user means: values of a megabyte, control bytes and other scripts.
#include <gtest/gtest.h>

#include <string>

#include "dialogue.h"
#include "dialogue_capture.h"
#include "records.h"
#include "seams.h"

namespace {

using namespace std::string_literals;

TEST(HostileInput, MegabyteTokenAtAPromptIsKeptWhole) {
    const std::string huge(1 << 20, 'x');
    ContactBook book;
    // Choice 1 adds a record from five blank-separated tokens; 3 then 0 picks that record's last
    // name, the value ending in y is offered, 2 declines it and 8 exits, so the last name must
    // stay "b".
    const DialogueCapture dialogue("1\n" + huge + " b c d e\n3\n0\n" + huge + "y\n2\n8\n");
    runMenu(book);
    ASSERT_EQ(book.list().getCount(), 1);
    EXPECT_EQ(book.list().get(0)->getFirstName(), huge);
    EXPECT_EQ(book.list().get(0)->getLastName(), "b");
    const std::string written = dialogue.written();
    EXPECT_NE(written.find("Do you want to replace it with " + huge + "y? (1-Yes, 2-No)\n"),
              std::string::npos);
    // The limit is 4 * 1,048,576 bytes: room for a few echoes of the value, not for repeating it
    // endlessly.
    EXPECT_LT(written.size(), 4U * huge.size());
}

TEST(HostileInput, ControlBytesAndUtf8TypedAreKeptByteForByte) {
    // The s suffix keeps all three bytes of the first token; a plain literal would stop at the
    // NUL.
    const std::string tokens[] = {"N\0L"s, "\x1b[2J\x07"s, "Zoë", "\x7f\x01\x02", "日本"};
    ContactBook book;
    const DialogueCapture dialogue("1\n" + tokens[0] + "\n" + tokens[1] + "\n" + tokens[2] + "\n" +
                                   tokens[3] + "\n" + tokens[4] + "\n7\n8\n");
    runMenu(book);
    ASSERT_EQ(book.list().getCount(), 1);
    EXPECT_EQ(fieldsOf(*book.list().get(0)),
              tokens[0] + "|" + tokens[1] + "|" + tokens[2] + "|" + tokens[3] + "|" + tokens[4]);
    // Printing reorders the fields: birth date beside the names, then phone number, then email
    // address.
    EXPECT_NE(dialogue.written().find(tokens[0] + " " + tokens[1] + " (" + tokens[4] + ")\n" +
                                      tokens[3] + "\n" + tokens[2] + "\n\n"),
              std::string::npos);
}

}  // namespace
