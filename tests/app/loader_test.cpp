#include "loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "descriptor_buffers.h"
#include "dialogue_capture.h"
#include "failing_input.h"
#include "injected_faults.h"
#include "input_file.h"
#include "records.h"
#include "seams.h"
#include "session_text.h"
#include "temp_directory.h"

namespace {

using namespace std::string_literals;

struct LayoutCase {
    const char* name;
    std::string file;
    std::vector<std::string> records;
};

// The file's order is first, last, birth date, email, phone; records are compared in the
// add dialogue's order: first, last, email, phone, birth date.
const std::vector<LayoutCase> LAYOUTS = {
    {"one per line",
     "Ada Lovelace 1815 ada@x 555-1\nAlan Turing 1912 alan@x 555-2\n",
     {"Ada|Lovelace|ada@x|555-1|1815", "Alan|Turing|alan@x|555-2|1912"}},
    {"two on one line",
     "Ada Lovelace 1815 ada@x 555-1 Alan Turing 1912 alan@x 555-2",
     {"Ada|Lovelace|ada@x|555-1|1815", "Alan|Turing|alan@x|555-2|1912"}},
    {"one over five lines",
     "Ada\nLovelace\n1815\nada@x\n555-1\n",
     {"Ada|Lovelace|ada@x|555-1|1815"}},
    {"every kind of whitespace",
     " \t\r\n\v\fAda\tLovelace\r\n1815\v\vada@x\f555-1 \n\n",
     {"Ada|Lovelace|ada@x|555-1|1815"}},
    {"crlf line ends",
     "Ada Lovelace 1815 ada@x 555-1\r\nAlan Turing 1912 alan@x 555-2\r\n",
     {"Ada|Lovelace|ada@x|555-1|1815", "Alan|Turing|alan@x|555-2|1912"}},
    {"empty", "", {}},
    {"whitespace only", " \n\t\r\n\v\f\n", {}},
    {"blank markers", "--- Lovelace --- ---- -\n", {"---|Lovelace|----|-|---"}},
    {"last record of one token",
     "Ada Lovelace 1815 ada@x 555-1\nAlan\n",
     {"Ada|Lovelace|ada@x|555-1|1815", "Alan|---|---|---|---"}},
    {"last record of four tokens", "Ada Lovelace 1815 ada@x", {"Ada|Lovelace|ada@x|---|1815"}},
    {"control bytes kept",
     "A\0a B\x01 \x7f\x1b[2J c\x08 d\xff\n"s,
     {"A\0a|B\x01|c\x08|d\xff|\x7f\x1b[2J"s}},
    {"a byte order mark opening the file",
     "\xEF\xBB\xBF"
     "Ada Lovelace 1815 ada@x 555-1\n",
     {"Ada|Lovelace|ada@x|555-1|1815"}},
    {"a byte order mark alone on the first line",
     "\xEF\xBB\xBF\nAda Lovelace 1815 ada@x 555-1\n",
     {"Ada|Lovelace|ada@x|555-1|1815"}},
    {"a byte order mark after whitespace is text",
     " \xEF\xBB\xBF"
     "Ada Lovelace 1815 ada@x 555-1\n",
     {"\xEF\xBB\xBF"
      "Ada|Lovelace|ada@x|555-1|1815"}},
    {"a byte order mark in a later token is text",
     "Ada \xEF\xBB\xBF"
     "Lovelace 1815 ada@x 555-1\n",
     {"Ada|\xEF\xBB\xBF"
      "Lovelace|ada@x|555-1|1815"}},
    {"a second byte order mark is text",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "Ada Lovelace 1815 ada@x 555-1\n",
     {"\xEF\xBB\xBF"
      "Ada|Lovelace|ada@x|555-1|1815"}},
    {"part of a byte order mark is text",
     "\xEF\xBB"
     "Ada Lovelace 1815 ada@x 555-1\n",
     {"\xEF\xBB"
      "Ada|Lovelace|ada@x|555-1|1815"}},
    {"utf-8 names",
     "Zoë Ångström 01/02/1903 zoë@exämple.org +46-555\n",
     {"Zoë|Ångström|zoë@exämple.org|+46-555|01/02/1903"}},
};

class LoaderLayout : public testing::TestWithParam<LayoutCase> {};

// Each layout reads the same in blocks of every small size, whatever the blocks cut, and in
// the program's own.
TEST_P(LoaderLayout, ReadsRecordsOfFiveTokensInFileOrder) {
    std::vector<std::size_t> blockSizes = {DESCRIPTOR_BUFFER_SIZE};
    for (std::size_t size = 1; size <= 8; ++size) {
        blockSizes.push_back(size);
    }
    for (const std::size_t blockSize : blockSizes) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        ContactBook book;
        std::istringstream file(GetParam().file);
        const DialogueCapture dialogue;
        EXPECT_TRUE(loadContactsFrom(book, file, blockSize));
        EXPECT_EQ(recordsOf(book.list()), GetParam().records);
        EXPECT_EQ(dialogue.written(), session::loaded(static_cast<int>(GetParam().records.size())));
    }
}

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

INSTANTIATE_TEST_SUITE_P(Layouts, LoaderLayout, testing::ValuesIn(LAYOUTS));

// Loads from the current directory and checks that nothing was loaded and only the usual
// heading and count were written.
void expectQuietEmptyLoad() {
    ContactBook book;
    const DialogueCapture dialogue;
    EXPECT_TRUE(loadContacts(book));
    EXPECT_EQ(book.list().getCount(), 0);
    EXPECT_EQ(dialogue.written(), session::loaded(0));
}

TEST(LoadContactsFile, MissingFileLoadsNothingQuietly) {
    const TempDirectory directory;
    expectQuietEmptyLoad();
}

TEST(LoadContactsFile, DirectoryLoadsNothingQuietly) {
    const TempDirectory directory;
    std::filesystem::create_directory(CONTACTS_FILE);
    expectQuietEmptyLoad();
}

TEST(LoadContactsFile, ReadsTheFileInTheCurrentDirectory) {
    const TempDirectory directory;
    std::ofstream(CONTACTS_FILE) << "Ada Lovelace 1815 ada@x 555-1\n";
    ContactBook book;
    const DialogueCapture dialogue;
    EXPECT_TRUE(loadContacts(book));
    EXPECT_EQ(recordsOf(book.list()), std::vector<std::string>{"Ada|Lovelace|ada@x|555-1|1815"});
}

const std::vector<std::string> ADA = {"Ada|Lovelace|ada@x|555-1|1815"};

// Records come out the same wherever a block or a reader's buffer ends: before, inside or
// after a token, and a final block of one byte. The file is read through a stream and through
// the real file reader, with blocks and buffers of every small size.
TEST(LoaderBlocks, BlockAndBufferEndsCutNoToken) {
    const TempDirectory directory;
    for (const char* tail : {"", "\n", " \n"}) {
        for (std::size_t padding = 0; padding <= 3; ++padding) {
            const std::string text =
                std::string(padding, ' ') + "Ada Lovelace 1815 ada@x 555-1" + tail;
            std::ofstream(CONTACTS_FILE, std::ios::trunc) << text;
            for (std::size_t blockSize = 1; blockSize <= text.size() + 1; ++blockSize) {
                for (const std::size_t bufferSize :
                     {std::size_t{1}, std::size_t{3}, blockSize + 1, DESCRIPTOR_BUFFER_SIZE}) {
                    SCOPED_TRACE(testing::Message()
                                 << "padding " << padding << ", blocks of " << blockSize
                                 << ", buffer of " << bufferSize << ", tail '" << tail << "'");
                    ContactBook fromStream;
                    ContactBook fromFile;
                    std::istringstream stream(text);
                    InputFile file(CONTACTS_FILE, bufferSize);
                    const DialogueCapture dialogue;
                    EXPECT_TRUE(loadContactsFrom(fromStream, stream, blockSize));
                    EXPECT_TRUE(loadContactsFrom(fromFile, file.stream(), blockSize));
                    ASSERT_EQ(recordsOf(fromStream.list()), ADA);
                    ASSERT_EQ(recordsOf(fromFile.list()), ADA);
                }
            }
        }
    }
}

// The same at the end of a block of the program's own size, whitespace leading up to it.
TEST(LoaderBlocks, TheProgramsBlockEndCutsNoToken) {
    for (std::size_t padding = DESCRIPTOR_BUFFER_SIZE - 8; padding <= DESCRIPTOR_BUFFER_SIZE + 2;
         ++padding) {
        SCOPED_TRACE(padding);
        ContactBook book;
        std::istringstream file(std::string(padding, ' ') + "Ada Lovelace 1815 ada@x 555-1\n");
        const DialogueCapture dialogue;
        EXPECT_TRUE(loadContactsFrom(book, file));
        EXPECT_EQ(recordsOf(book.list()), ADA);
    }
}

// A byte order mark is skipped wherever the blocks cut it.
TEST(LoaderBlocks, AByteOrderMarkCutByBlocksIsSkipped) {
    for (std::size_t blockSize = 1; blockSize <= 5; ++blockSize) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        ContactBook book;
        std::istringstream file(
            "\xEF\xBB\xBF"
            "Ada Lovelace 1815 ada@x 555-1\n");
        const DialogueCapture dialogue;
        EXPECT_TRUE(loadContactsFrom(book, file, blockSize));
        EXPECT_EQ(recordsOf(book.list()), ADA);
    }
}

// A token longer than several blocks is gathered whole.
TEST(LoaderBlocks, ATokenLongerThanABlockIsWhole) {
    const std::string longName(3 * DESCRIPTOR_BUFFER_SIZE + 5, 'n');
    ContactBook book;
    std::istringstream file("A " + longName + " 1815 a@x 555-1");
    const DialogueCapture dialogue;
    EXPECT_TRUE(loadContactsFrom(book, file));
    EXPECT_EQ(recordsOf(book.list()),
              std::vector<std::string>{"A|" + longName + "|a@x|555-1|1815"});
}

// The loader asks for blocks of the size it is given, and the file reader fills a buffer of
// its own size: the records come out the same whatever the sizes, so only the sizes of the
// reads show that both are passed on. A buffer smaller than a block lets the block through
// directly; a larger one is filled whole.
TEST(LoaderBlocks, ReadsInTheBlocksAndBuffersItIsGiven) {
    const TempDirectory directory;
    const std::string text = "Ada Lovelace 1815 ada@x 555-1\n";
    std::ofstream(CONTACTS_FILE) << text;
    struct Sizes {
        std::size_t block;
        std::size_t buffer;
        std::size_t read;  // what each read asks for: this, or the rest of a short one
    };
    for (const Sizes sizes : {Sizes{5, 4, 5}, Sizes{5, 64, 64}, Sizes{7, 3, 7}}) {
        SCOPED_TRACE(testing::Message()
                     << "blocks of " << sizes.block << ", buffer of " << sizes.buffer);
        ContactBook book;
        InjectedFaults faults;
        InputFile file(CONTACTS_FILE, sizes.buffer);
        faults.recordReads();
        {
            const DialogueCapture dialogue;
            EXPECT_TRUE(loadContactsFrom(book, file.stream(), sizes.block));
        }
        const std::vector<std::size_t> reads = faults.reads();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.front(), sizes.read);
        EXPECT_EQ(*std::max_element(reads.begin(), reads.end()), sizes.read);
        EXPECT_EQ(recordsOf(book.list()).size(), 1U);
    }
}

// Record i of a file whose records are all RECORD_BYTES long, line end included.
constexpr std::size_t RECORD_BYTES = 30;
std::string fixedRecord(std::size_t i) {
    std::array<char, RECORD_BYTES + 1> line{};
    std::snprintf(line.data(), line.size(), "F%04zu L%04zu 1815 e%04zu@x 5%03zu\n", i, i, i,
                  i % 1000);
    return line.data();
}

// A read error ends loading with a failure: no count line, and of the records only those
// read whole before it. A record is whole once the whitespace after its last token was read;
// the failure may have cut any token it had not seen the end of.
TEST(LoaderReadError, KeepsOnlyTheRecordsReadWholeBeforeIt) {
    constexpr std::size_t RECORDS = 5000;  // more than two blocks
    std::string text;
    for (std::size_t i = 0; i < RECORDS; ++i) {
        text += fixedRecord(i);
    }
    const std::size_t offsets[] = {0,
                                   1,
                                   RECORD_BYTES - 2,
                                   RECORD_BYTES - 1,
                                   RECORD_BYTES,
                                   RECORD_BYTES + 1,
                                   DESCRIPTOR_BUFFER_SIZE - 1,
                                   DESCRIPTOR_BUFFER_SIZE,
                                   DESCRIPTOR_BUFFER_SIZE + 1,
                                   2 * DESCRIPTOR_BUFFER_SIZE + 15,
                                   text.size() - 1,
                                   text.size()};
    for (const std::size_t failAt : offsets) {
        SCOPED_TRACE(testing::Message() << "read error at byte " << failAt);
        ContactBook book;
        std::istream file(nullptr);
        FailingInput failing(text, failAt, file);
        file.rdbuf(&failing);
        const DialogueCapture dialogue;
        EXPECT_FALSE(loadContactsFrom(book, file));
        EXPECT_EQ(dialogue.written(), session::LOADING);
        ASSERT_EQ(static_cast<std::size_t>(book.list().getCount()), failAt / RECORD_BYTES);
        std::size_t i = 0;
        for (const Person* person : book.list()) {
            const std::string n = fixedRecord(i).substr(1, 4);
            ASSERT_EQ(fieldsOf(*person), "F" + n + "|L" + n + "|e" + n + "@x|5" +
                                             fixedRecord(i).substr(26, 3) + "|1815");
            ++i;
        }
    }
}

// A large book loads whole and in order.
TEST(LoadContactsFile, TwoHundredThousandRecordsLoadInOrder) {
    constexpr int RECORDS = 200'000;
    const TempDirectory directory;
    session::writeGenerated(CONTACTS_FILE, RECORDS);
    ContactBook book;
    const DialogueCapture dialogue;
    EXPECT_TRUE(loadContacts(book));
    ASSERT_EQ(book.list().getCount(), RECORDS);
    int i = 0;
    for (const Person* person : book.list()) {
        const session::Generated record = session::generated(i);
        ASSERT_EQ(fieldsOf(*person), record.first + "|" + record.last + "|" + record.email + "|" +
                                         record.phone + "|" + record.birth);
        ++i;
    }
    EXPECT_EQ(dialogue.written(), session::loaded(RECORDS));
}

}  // namespace
