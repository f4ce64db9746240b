#pragma once

// The fault table: ways a user's system can start the program, each with what the run must
// do. The runners that arrange them are fault_test.cpp (POSIX) and fault_test_windows.cpp;
// a runner skips, with its reason, a case its system cannot arrange.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace faults {

// The status of a run that SIGPIPE must end. Windows has no such signal; its runner skips
// that case.
#ifdef SIGPIPE
inline constexpr int ENDED_BY_SIGPIPE = 128 + SIGPIPE;
#else
inline constexpr int ENDED_BY_SIGPIPE = 128 + 13;
#endif

// How standard input is arranged.
enum class Input {
    Typed,           // a pipe carrying the typed text, then closed
    Directory,       // the current directory
    Closed,          // no descriptor 0 at all
    WriteOnly,       // /dev/null opened for writing only, as nohup leaves it
    HungUpTerminal,  // a pseudo-terminal whose other end closes once the program waits again
    LateLines,       // a non-blocking pipe, each line sent only once its prompt shows
    Endless,         // a pipe carrying the typed text again and again, without end
    HugeToken,       // a pipe carrying "1" and a line end, then an endless token
};

// How standard output is arranged, with the signals that go with it.
enum class Output {
    File,               // a regular file
    Full,               // /dev/full: every write fails with ENOSPC
    Closed,             // no descriptor 1 at all
    BrokenPipe,         // a pipe nobody reads, SIGPIPE left at its default action
    BrokenPipeIgnored,  // the same with SIGPIPE ignored, so that writes fail with EPIPE
    SizeLimited,      // a regular file under RLIMIT_FSIZE, SIGXFSZ ignored: writes fail with EFBIG
    FirstScreenOnly,  // the same, with room for exactly the start-up text and the first menu
    SlowReader,       // a non-blocking pipe that the test reads slowly
};

// Limits and permissions the run is made under.
enum Condition : unsigned {
    NONE = 0,
    SMALL_MEMORY = 1U << 0,       // RLIMIT_AS at ADDRESS_SPACE
    SMALL_STACK_LIMIT = 1U << 1,  // RLIMIT_STACK at SMALL_STACK
    UNREADABLE_BOOK = 1U << 2,    // contacts.txt of mode 0, read by an ordinary user
};

struct FaultCase {
    const char* name;
    Input input;
    std::string typed;
    int records;  // generated into contacts.txt
    Output output;
    unsigned conditions;
    int status;  // the exit status, or 128 + the signal that must end the run
    // What the program writes on standard output, where the output keeps it: all of it in a
    // file or a pipe, the start of it where the file size is limited.
    std::string shown;
    const char* diagnostic;
};

inline void PrintTo(const FaultCase& test, std::ostream* out) { *out << test.name; }

// The texts of a session with the generated records.
inline std::string loaded(int records) {
    return "\n- Loading contacts -----\n" + std::to_string(records) +
           " contacts were loaded successfully from the file\n";
}

inline const std::string MENU =
    "Please make a choice:\n1 - Add a record\n2 - Add/Modify first name\n"
    "3 - Add/Modify last name\n4 - Add/Modify phone number\n5 - Add/Modify email address\n"
    "6 - Add/Modify birth date\n7 - Print records\n8 - Exit\nChoice: ";
inline const std::string GOOD_BYE = "The program will now terminate, good-bye!\n";

inline std::string printed(int records) {
    std::string text = "Printing the contacts\n\n- List of contacts -----\n\n";
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        text += "First" + n + " Last" + n + " (01/01/1970)\n555-" + n + "\nperson" + n +
                "@example.org\n\n";
    }
    return text;
}

inline std::string listed(int records) {
    std::string text = "Please choose the number of the contact you wish to modify\n";
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(i);
        text += n + ") First" + n + " Last" + n + " person" + n + "@example.org 555-" + n +
                " 01/01/1970\n";
    }
    return text;
}

// The whole of "7\n8\n": the book printed, then good-bye.
inline std::string printAndExit(int records) {
    return loaded(records) + MENU + printed(records) + MENU + GOOD_BYE;
}

// The start-up text and the first menu, then the line end written when input stops.
inline std::string stoppedAtFirstMenu(int records) { return loaded(records) + MENU + "\n"; }

inline const std::string ADD_FIRST_NAME =
    "Adding a new contact\nEnter the contact's first name (--- to leave blank): ";
inline const std::string LOADING = "\n- Loading contacts -----\n";

inline const std::vector<FaultCase> FAULTS = {
    {"typed input for comparison", Input::Typed, "7\n8\n", 2, Output::File, NONE, 0,
     printAndExit(2), ""},
    {"typed CR LF line ends", Input::Typed, "7\r\n8\r\n", 2, Output::File, NONE, 0, printAndExit(2),
     ""},
    {"a small book under the memory limit", Input::Typed, "7\n8\n", 2, Output::File, SMALL_MEMORY,
     0, printAndExit(2), ""},
    {"a small book on a small stack", Input::Typed, "7\n8\n", 2, Output::File, SMALL_STACK_LIMIT, 0,
     printAndExit(2), ""},
    {"a large print on a small stack", Input::Typed, "7\n8\n", 20'000, Output::File,
     SMALL_STACK_LIMIT, 0, printAndExit(20'000), ""},
    {"contacts.txt that this user may not read", Input::Typed, "7\n8\n", 2, Output::File,
     UNREADABLE_BOOK, 0, printAndExit(0), ""},
    {"standard input a directory", Input::Directory, "", 2, Output::File, NONE, 1,
     stoppedAtFirstMenu(2), "addressbook: cannot read standard input: Is a directory\n"},
    {"standard input closed", Input::Closed, "", 2, Output::File, NONE, 1, stoppedAtFirstMenu(2),
     "addressbook: cannot read standard input: Bad file descriptor\n"},
    {"standard input open for writing only", Input::WriteOnly, "", 2, Output::File, NONE, 1,
     stoppedAtFirstMenu(2), "addressbook: cannot read standard input: Bad file descriptor\n"},
    {"terminal hung up at the selection", Input::HungUpTerminal, "2\n", 2, Output::File, NONE, 1,
     loaded(2) + MENU + listed(2) + "\n",
     "addressbook: cannot read standard input: Input/output error\n"},
    {"non-blocking input with late lines", Input::LateLines, "7\n8\n", 2, Output::File, NONE, 0,
     printAndExit(2), ""},
    {"non-blocking output read slowly", Input::Typed, "7\n8\n", 5'000, Output::SlowReader, NONE, 0,
     printAndExit(5'000), ""},
    {"standard output full, endless input", Input::Endless, "7\n", 2, Output::Full, NONE, 1, "",
     "addressbook: cannot write standard output: No space left on device\n"},
    {"standard output closed", Input::Typed, "7\n8\n", 2, Output::Closed, NONE, 1, "",
     "addressbook: cannot write standard output: Bad file descriptor\n"},
    {"broken pipe, SIGPIPE ignored", Input::Endless, "7\n", 2, Output::BrokenPipeIgnored, NONE, 1,
     "", "addressbook: cannot write standard output: Broken pipe\n"},
    {"broken pipe, SIGPIPE at its default", Input::Endless, "7\n", 2, Output::BrokenPipe, NONE,
     ENDED_BY_SIGPIPE, "", ""},
    {"good-bye beyond the file size limit", Input::Typed, "8\n", 2, Output::SizeLimited, NONE, 1,
     loaded(2) + MENU + GOOD_BYE, "addressbook: cannot write standard output: File too large\n"},
    {"print beyond the file size limit, endless input", Input::Endless, "7\n", 500,
     Output::SizeLimited, NONE, 1, loaded(500) + MENU + printed(500),
     "addressbook: cannot write standard output: File too large\n"},
    {"read error, then a write error at the end", Input::Directory, "", 2, Output::FirstScreenOnly,
     NONE, 1, stoppedAtFirstMenu(2), "addressbook: cannot read standard input: Is a directory\n"},
    {"memory runs out loading a large file", Input::Typed, "8\n", 300'000, Output::File,
     SMALL_MEMORY, 1, LOADING, "addressbook: out of memory\n"},
    {"memory runs out loading, on a small stack", Input::Typed, "8\n", 300'000, Output::File,
     SMALL_MEMORY | SMALL_STACK_LIMIT, 1, LOADING, "addressbook: out of memory\n"},
    {"memory runs out reading a huge typed token", Input::HugeToken, "", 2, Output::File,
     SMALL_MEMORY, 1, loaded(2) + MENU + ADD_FIRST_NAME, "addressbook: out of memory\n"},
    {"memory runs out reading a huge token, on a small stack", Input::HugeToken, "", 2,
     Output::File, SMALL_MEMORY | SMALL_STACK_LIMIT, 1, loaded(2) + MENU + ADD_FIRST_NAME,
     "addressbook: out of memory\n"},
};

// Generates the records into contacts.txt in the current directory, with LF line ends.
inline void writeContacts(int records) {
    std::ofstream file("contacts.txt", std::ios::binary);
    for (int i = 0; i < records; ++i) {
        file << "First" << i << " Last" << i << " 01/01/1970 person" << i << "@example.org 555-"
             << i << '\n';
    }
}

// Writes the text through writeSome, which writes a part of what it is given and returns how
// much, or a negative number once the reader is gone; when endless, writes it again and again
// until then.
template <typename WriteSome>
void feed(WriteSome writeSome, const std::string& text, bool endless) {
    do {
        const char* rest = text.data();
        std::size_t count = text.size();
        while (count > 0) {
            const auto written = writeSome(rest, count);
            if (written < 0) {
                return;
            }
            rest += written;
            count -= static_cast<std::size_t>(written);
        }
    } while (endless);
}

// Types what a pipe carries as the case's standard input: the typed text, once or without
// end, or "1" and a line end and then an endless token. Other inputs are the runner's to type.
template <typename WriteSome>
void typeIntoPipe(const FaultCase& test, WriteSome writeSome) {
    switch (test.input) {
        case Input::Typed:
            feed(writeSome, test.typed, false);
            break;
        case Input::Endless:
            feed(writeSome, test.typed, true);
            break;
        case Input::HugeToken:
            feed(writeSome, "1\n", false);
            feed(writeSome, std::string(std::size_t{1} << 16, 'x'), true);
            break;
        default:
            break;
    }
}

// Compares a long text without printing it whole: says where the first difference is.
inline testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    return testing::AssertionFailure()
           << "differs from byte " << at << " of " << expected.size() << " (" << actual.size()
           << " written): written \"" << actual.substr(at, 80) << "\", expected \""
           << expected.substr(at, 80) << "\"";
}

// Test names from the case names: letters and digits kept, everything else an underscore.
inline std::string caseName(const testing::TestParamInfo<FaultCase>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

}  // namespace faults
