// Running out of memory ends the run where it happens, with the one diagnostic line after all
// the output written before it and status 1, on every system: wherever an allocation fails,
// and for an allocation that no system can give.
#include "out_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>
#include <string>

#include "allocation_faults.h"
#include "buffer_space.h"
#include "descriptor_buffers.h"
#include "dialogue.h"
#include "loader.h"
#include "records.h"
#include "seams.h"
#include "stream_redirect.h"

namespace {

const std::string DIAGNOSTIC = "addressbook: out of memory\n";

TEST(OutOfMemoryHandler, IsInstalledForItsLifetime) {
    const std::new_handler before = std::get_new_handler();
    std::new_handler during = nullptr;
    {
        const OutOfMemoryHandler handler;
        during = std::get_new_handler();
    }
    EXPECT_NE(during, nullptr);
    EXPECT_NE(during, before);
    EXPECT_EQ(std::get_new_handler(), before);
}

[[noreturn]] void allocateTooMuch() {
    const OutOfMemoryHandler handler;
    // Nearly the whole address space, which no system gives, a 32-bit one included. Called
    // by name, since a new-expression whose memory is never used may be left out, and with
    // a size the compiler cannot see, which it would warn about.
    volatile std::size_t size = std::numeric_limits<std::size_t>::max() - 4096;
    void* const block = ::operator new(size);
    std::_Exit(block != nullptr ? 2 : 3);
}

TEST(OutOfMemory, AllocationNoSystemGivesEndsTheRunWithItsDiagnostic) {
#ifdef ADDRESSBOOK_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator reports a huge allocation itself";
#endif
    EXPECT_EXIT(allocateTooMuch(), testing::ExitedWithCode(1), "^addressbook: out of memory\n$");
}

// A session that allocates in every part of the program: a book loaded, a record added, the
// records printed.
const char* const BOOK = "Ada Lovelace 1815 ada@x 555-1\nAlan Turing 1912 alan@x 555-2\n";
const char* const TYPED = "1\nGrace\nHopper\ngrace@x\n555-3\n1906\n7\n3\n0\nByron\n1\n8\n";

// Runs the session with standard output into the buffer, the nth allocation of it failing
// when n is not 0; gives the number of allocations it made.
std::size_t runSession(std::streambuf& output, std::size_t n) {
    ContactBook book;
    std::istringstream file(BOOK);
    std::istringstream typed(TYPED);
    const StreamRedirect redirect(typed.rdbuf(), &output);
    AllocationFaults faults;
    if (n > 0) {
        faults.failAllocation(n);
    }
    if (loadContactsFrom(book, file)) {
        runMenu(book);
    }
    std::cout.flush();
    return faults.count();
}

// The session with the nth allocation failing, its output on standard error ahead of the
// diagnostic, where the order of the two shows.
[[noreturn]] void runSessionFailingAllocation(std::size_t n) {
    const OutOfMemoryHandler handler;
    Space space(DESCRIPTOR_BUFFER_SIZE);
    DescriptorWriter errors(2, space.get());
    runSession(errors, n);
    std::_Exit(0);
}

// What a run that ran out of memory writes: the start of the whole session's output, then the
// diagnostic.
class DiagnosticAfterOutputOf : public testing::MatcherInterface<const std::string&> {
public:
    explicit DiagnosticAfterOutputOf(std::string session) : whole(std::move(session)) {}

    bool MatchAndExplain(const std::string& written,
                         testing::MatchResultListener* listener) const override {
        if (written.size() < DIAGNOSTIC.size() ||
            written.compare(written.size() - DIAGNOSTIC.size(), DIAGNOSTIC.size(), DIAGNOSTIC) !=
                0) {
            *listener << "does not end with the diagnostic";
            return false;
        }
        const std::size_t before = written.size() - DIAGNOSTIC.size();
        if (before > whole.size() || whole.compare(0, before, written, 0, before) != 0) {
            *listener << "what comes before the diagnostic is not how the session starts";
            return false;
        }
        return true;
    }
    void DescribeTo(std::ostream* out) const override {
        *out << "the start of the session's output, then the diagnostic";
    }

private:
    std::string whole;
};

// Keeps what is written in memory that it has before, so that keeping it allocates nothing
// and the session's allocations are counted as when it writes to a descriptor.
class KeptOutput : public std::streambuf {
public:
    explicit KeptOutput(std::size_t room = std::size_t{1} << 16) { kept.reserve(room); }
    [[nodiscard]] const std::string& text() const { return kept; }

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            kept.push_back(traits_type::to_char_type(ch));
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        kept.append(text, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string kept;
};

// Every allocation of the session, one after the other, fails: each ends the run at once
// with the diagnostic after the output written so far, never with an exception, a crash or
// a run that goes on.
TEST(OutOfMemory, EveryAllocationThatFailsEndsTheRunWithItsDiagnostic) {
    KeptOutput whole;
    const std::size_t allocations = runSession(whole, 0);
    ASSERT_GE(allocations, 6U) << "the session allocates in every part of the program";
    ASSERT_LT(whole.text().size(), std::size_t{1} << 16);
    const testing::Matcher<const std::string&> expected =
        testing::MakeMatcher(new DiagnosticAfterOutputOf(whole.text()));
    for (std::size_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations);
        EXPECT_EXIT(runSessionFailingAllocation(n), testing::ExitedWithCode(1), expected);
    }
}

// A book whose print is several times the output's buffer, each of its values too long to be
// kept inside a string of any standard library (libc++ keeps 22 bytes there), so that every
// copy that the print takes of a value allocates.
constexpr int LONG_BOOK = 2000;

void fillLongBook(ContactBook& book) {
    for (int i = 0; i < LONG_BOOK; ++i) {
        const std::string n = std::to_string(i);
        addRecord(book, "FirstNameOfTheRecordNumber" + n, "LastNameOfTheRecordNumber" + n,
                  "person-" + n + "@mail.example.org", "+1-555-0100-extension-" + n,
                  "1900-01-01, a Monday, number " + n);
    }
}

// Prints the long book into standard error, the nth allocation of the print failing.
[[noreturn]] void printFailingAllocation(std::size_t n) {
    ContactBook book;
    fillLongBook(book);
    const OutOfMemoryHandler handler;
    Space space(DESCRIPTOR_BUFFER_SIZE);
    DescriptorWriter errors(2, space.get());
    std::istringstream typed;
    const StreamRedirect redirect(typed.rdbuf(), &errors);
    AllocationFaults faults;
    faults.failAllocation(n);
    printContacts(book.list());
    std::cout.flush();
    std::_Exit(0);
}

// Memory that runs out part-way through a print larger than the output's buffer ends the run
// with every record formatted before it written ahead of the diagnostic: nothing formatted is
// lost. The print takes one copy of each of a record's five values.
TEST(OutOfMemory, APrintCutShortWritesEverythingFormattedBeforeTheDiagnostic) {
    ContactBook book;
    fillLongBook(book);
    std::size_t allocations = 0;
    {
        KeptOutput whole(std::size_t{1} << 20);
        std::istringstream typed;
        const StreamRedirect redirect(typed.rdbuf(), &whole);
        const AllocationFaults faults;
        printContacts(book.list());
        allocations = faults.count();
    }
    ASSERT_EQ(allocations, std::size_t{5} * LONG_BOOK);
    constexpr int CUT_AT = 1500;  // the record whose first value cannot be copied
    std::string before = "\n- List of contacts -----\n\n";
    for (int i = 0; i < CUT_AT; ++i) {
        const Person& person = *book.list().get(i);
        before += person.getFirstName() + " " + person.getLastName() + " (" +
                  person.getBirthDate() + ")\n" + person.getPhoneNumber() + "\n" +
                  person.getEmailAddress() + "\n\n";
    }
    ASSERT_GT(before.size(), 2 * DESCRIPTOR_BUFFER_SIZE);
    EXPECT_EXIT(printFailingAllocation(std::size_t{5} * CUT_AT + 1), testing::ExitedWithCode(1),
                testing::Eq(before + DIAGNOSTIC));
}

}  // namespace
