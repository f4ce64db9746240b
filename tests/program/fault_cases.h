#pragma once

// The fault table: ways a user's system can start the program, each with what the run must
// do. The runners that arrange them are fault_test.cpp (POSIX) and fault_test_windows.cpp;
// a runner skips, with its reason, a case its system cannot arrange.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_contents.h"
#include "session_text.h"

namespace faults {

// Generous: a sound run ends in well under a second, even under the sanitizers, and an
// emulator on a busy machine may take ten times that to start.
inline constexpr std::chrono::seconds RUN_TIMEOUT{30};

// Larger than any sound run here writes, far smaller than a loop that goes on writing.
inline constexpr std::size_t OUTPUT_BOUND = std::size_t{4} << 20;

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
    EmptyWrites,     // the same, written nothing before the text and after it, then closed
    Directory,       // the current directory
    Closed,          // no descriptor 0 at all
    WriteOnly,       // /dev/null opened for writing only, as nohup leaves it
    Null,            // /dev/null (NUL on Windows) for reading: a character device, empty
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

// What contacts.txt is.
enum class Book {
    Generated,    // the generated records, as many as the case says
    Socket,       // a socket, which no one can open for reading
    FailingRead,  // a link to a file whose reads fail with an I/O error: /proc/self/mem
    HugeValue,    // one record, then a 3 GiB run of NUL bytes: a sparse file
};

// Limits and permissions the run is made under.
enum Condition : unsigned {
    NONE = 0,
    SMALL_MEMORY = 1U << 0,       // RLIMIT_AS at ADDRESS_SPACE
    SMALL_STACK_LIMIT = 1U << 1,  // RLIMIT_STACK at SMALL_STACK
    UNREADABLE_BOOK = 1U << 2,    // contacts.txt of mode 0, read by an ordinary user
};

// A row of the table, its fields set by name: a run typing "7\n8\n" from a pipe into a
// program with a two-record book, its output in a file, unless the row says otherwise.
struct FaultCase {
    explicit FaultCase(const char* caseName) : name(caseName) {}

    FaultCase& from(Input kind) {
        input = kind;
        return *this;
    }
    FaultCase& typing(std::string text) {
        typed = std::move(text);
        return *this;
    }
    FaultCase& book(int count) {
        records = count;
        return *this;
    }
    FaultCase& book(Book kind) {
        contacts = kind;
        return *this;
    }
    FaultCase& to(Output kind) {
        output = kind;
        return *this;
    }
    FaultCase& under(unsigned limits) {
        conditions = limits;
        return *this;
    }
    // The run ends with status 0, having written all of this.
    FaultCase& succeeds(std::string text) {
        status = 0;
        shown = std::move(text);
        return *this;
    }
    // The run ends with status 1, having written this and then the diagnostic line.
    FaultCase& fails(std::string text, std::string line) {
        status = 1;
        shown = std::move(text);
        diagnostic = std::move(line);
        return *this;
    }
    // The signal's default action ends the run.
    FaultCase& endsBySignal(int signal) {
        status = 128 + signal;
        return *this;
    }

    const char* name;
    Input input = Input::Typed;
    std::string typed = "7\n8\n";
    Book contacts = Book::Generated;
    int records = 2;  // generated into contacts.txt
    Output output = Output::File;
    unsigned conditions = NONE;
    int status = 0;  // the exit status, or 128 + the signal that must end the run
    // What the program writes on standard output, where the output keeps it: all of it in a
    // file or a pipe, the start of it where the file size is limited.
    std::string shown;
    std::string diagnostic;
};

inline void PrintTo(const FaultCase& test, std::ostream* out) { *out << test.name; }

// What a case needs of the system that runs it, beyond pipes and files that work.
enum Need : unsigned {
    ADDRESS_SPACE_LIMIT = 1U << 0,   // a limit on the program's memory that it meets
    STACK_LIMIT = 1U << 1,           // a small stack, set by whoever starts the program
    SECOND_USER = 1U << 2,           // a user who may not read a file that the test made
    DIRECTORY_INPUT = 1U << 3,       // a directory given as standard input
    PSEUDO_TERMINAL = 1U << 4,       // a terminal that the test can hang up
    FULL_DEVICE = 1U << 5,           // a device on which every write fails as a full disk
    PIPE_SIGNAL = 1U << 6,           // SIGPIPE, at its default action
    FILE_SIZE_LIMIT = 1U << 7,       // a limit on the size of the file written
    NON_BLOCKING_PIPES = 1U << 8,    // pipes whose reads and writes never wait
    SOCKET_FILE = 1U << 9,           // a socket with a name in the file system
    PROCESS_MEMORY_FILE = 1U << 10,  // /proc/self/mem, a file whose reads at its start fail
    SHORT_STRINGS = 1U << 11,        // strings that cannot hold 3 GiB: a 32-bit system
};

inline unsigned needsOf(const FaultCase& test) {
    unsigned needs = 0;
    if ((test.conditions & SMALL_MEMORY) != 0) {
        needs |= ADDRESS_SPACE_LIMIT;
    }
    if ((test.conditions & SMALL_STACK_LIMIT) != 0) {
        needs |= STACK_LIMIT;
    }
    if ((test.conditions & UNREADABLE_BOOK) != 0) {
        needs |= SECOND_USER;
    }
    switch (test.contacts) {
        case Book::Socket:
            needs |= SOCKET_FILE;
            break;
        case Book::FailingRead:
            needs |= PROCESS_MEMORY_FILE;
            break;
        case Book::HugeValue:
            needs |= SHORT_STRINGS;
            break;
        case Book::Generated:
            break;
    }
    switch (test.input) {
        case Input::Directory:
            needs |= DIRECTORY_INPUT;
            break;
        case Input::HugeToken:
            // Without a memory limit, only the length a string can have ends the token.
            if ((test.conditions & SMALL_MEMORY) == 0) {
                needs |= SHORT_STRINGS;
            }
            break;
        case Input::HungUpTerminal:
            needs |= PSEUDO_TERMINAL;
            break;
        case Input::LateLines:
            needs |= NON_BLOCKING_PIPES;
            break;
        default:
            break;
    }
    switch (test.output) {
        case Output::Full:
            needs |= FULL_DEVICE;
            break;
        case Output::BrokenPipe:
            needs |= PIPE_SIGNAL;
            break;
        case Output::SizeLimited:
        case Output::FirstScreenOnly:
            needs |= FILE_SIZE_LIMIT;
            break;
        case Output::SlowReader:
            needs |= NON_BLOCKING_PIPES;
            break;
        default:
            break;
    }
    return needs;
}

// What a runner's system cannot give, and why.
struct Lack {
    Need need;
    const char* reason;
};

// Why the runner must skip the case, or nullptr when it has all the case needs.
inline const char* skipReason(const FaultCase& test, const std::vector<Lack>& lacks) {
    const unsigned needs = needsOf(test);
    for (const Lack& lack : lacks) {
        if ((needs & lack.need) != 0) {
            return lack.reason;
        }
    }
    return nullptr;
}

// The whole of "7\n8\n": the book printed, then good-bye.
inline std::string printAndExit(int records) {
    using namespace session;
    return loaded(records) + MENU + printed(records) + MENU + GOOD_BYE;
}

// The start-up text and the first menu, then the line end written when input stops.
inline std::string stoppedAtFirstMenu(int records) {
    return session::loaded(records) + session::MENU + "\n";
}

inline const std::string OUT_OF_MEMORY = session::diagnostic("out of memory");

// The diagnostic lines of a failed read or write of the standard streams and the book.
inline std::string readFailed(int error) {
    return session::diagnostic("cannot read standard input", error);
}
inline std::string writeFailed(int error) {
    return session::diagnostic("cannot write standard output", error);
}
inline std::string bookFailed(int error) {
    return session::diagnostic("cannot read contacts.txt", error);
}

inline const std::vector<FaultCase> FAULTS = {
    FaultCase("typed input for comparison").succeeds(printAndExit(2)),
    FaultCase("typed CR LF line ends").typing("7\r\n8\r\n").succeeds(printAndExit(2)),
    FaultCase("a small book under the memory limit").under(SMALL_MEMORY).succeeds(printAndExit(2)),
    FaultCase("a small book on a small stack").under(SMALL_STACK_LIMIT).succeeds(printAndExit(2)),
    FaultCase("a large print on a small stack")
        .book(20'000)
        .under(SMALL_STACK_LIMIT)
        .succeeds(printAndExit(20'000)),
    FaultCase("contacts.txt that this user may not read")
        .under(UNREADABLE_BOOK)
        .succeeds(printAndExit(0)),
    FaultCase("standard input a directory")
        .from(Input::Directory)
        .fails(stoppedAtFirstMenu(2), readFailed(EISDIR)),
    FaultCase("standard input closed")
        .from(Input::Closed)
        .fails(stoppedAtFirstMenu(2), readFailed(EBADF)),
    FaultCase("standard input /dev/null").from(Input::Null).succeeds(stoppedAtFirstMenu(2)),
    FaultCase("a pipe written nothing, then closed")
        .from(Input::EmptyWrites)
        .typing("")
        .succeeds(stoppedAtFirstMenu(2)),
    FaultCase("a pipe written nothing around the typed lines")
        .from(Input::EmptyWrites)
        .succeeds(printAndExit(2)),
    FaultCase("standard input open for writing only")
        .from(Input::WriteOnly)
        .fails(stoppedAtFirstMenu(2), readFailed(EBADF)),
    FaultCase("terminal hung up at the selection")
        .from(Input::HungUpTerminal)
        .typing("2\n")
        .fails(session::loaded(2) + session::MENU + session::listed(2) + "\n", readFailed(EIO)),
    FaultCase("non-blocking input with late lines")
        .from(Input::LateLines)
        .succeeds(printAndExit(2)),
    FaultCase("non-blocking output read slowly")
        .book(5'000)
        .to(Output::SlowReader)
        .succeeds(printAndExit(5'000)),
    FaultCase("standard output full, endless input")
        .from(Input::Endless)
        .typing("7\n")
        .to(Output::Full)
        .fails("", writeFailed(ENOSPC)),
    FaultCase("standard output full, a large book under the memory limit")
        .book(300'000)
        .to(Output::Full)
        .under(SMALL_MEMORY)
        .fails("", writeFailed(ENOSPC)),
    FaultCase("standard output full, contacts.txt whose reads fail")
        .book(Book::FailingRead)
        .to(Output::Full)
        .fails("", writeFailed(ENOSPC)),
    FaultCase("standard output closed").to(Output::Closed).fails("", writeFailed(EBADF)),
    FaultCase("broken pipe, SIGPIPE ignored")
        .from(Input::Endless)
        .typing("7\n")
        .to(Output::BrokenPipeIgnored)
        .fails("", writeFailed(EPIPE)),
    FaultCase("broken pipe, SIGPIPE at its default")
        .from(Input::Endless)
        .typing("7\n")
        .to(Output::BrokenPipe)
        .endsBySignal(ENDED_BY_SIGPIPE - 128),
    FaultCase("good-bye beyond the file size limit")
        .typing("8\n")
        .to(Output::SizeLimited)
        .fails(session::loaded(2) + session::MENU + session::GOOD_BYE, writeFailed(EFBIG)),
    FaultCase("print beyond the file size limit, endless input")
        .from(Input::Endless)
        .typing("7\n")
        .book(500)
        .to(Output::SizeLimited)
        .fails(session::loaded(500) + session::MENU + session::printed(500), writeFailed(EFBIG)),
    FaultCase("read error, then a write error at the end")
        .from(Input::Directory)
        .to(Output::FirstScreenOnly)
        .fails(stoppedAtFirstMenu(2), readFailed(EISDIR)),
    FaultCase("memory runs out loading a large file")
        .typing("8\n")
        .book(300'000)
        .under(SMALL_MEMORY)
        .fails(session::LOADING, OUT_OF_MEMORY),
    FaultCase("memory runs out loading, on a small stack")
        .typing("8\n")
        .book(300'000)
        .under(SMALL_MEMORY | SMALL_STACK_LIMIT)
        .fails(session::LOADING, OUT_OF_MEMORY),
    FaultCase("memory runs out reading a huge typed token")
        .from(Input::HugeToken)
        .under(SMALL_MEMORY)
        .fails(session::loaded(2) + session::MENU + session::ADD_FIRST_NAME, OUT_OF_MEMORY),
    FaultCase("memory runs out reading a huge token, on a small stack")
        .from(Input::HugeToken)
        .under(SMALL_MEMORY | SMALL_STACK_LIMIT)
        .fails(session::loaded(2) + session::MENU + session::ADD_FIRST_NAME, OUT_OF_MEMORY),
    FaultCase("contacts.txt a socket")
        .book(Book::Socket)
        .fails(session::LOADING, bookFailed(ENXIO)),
    FaultCase("contacts.txt whose reads fail")
        .book(Book::FailingRead)
        .fails(session::LOADING, bookFailed(EIO)),
    FaultCase("a value in contacts.txt longer than a string can hold")
        .book(Book::HugeValue)
        .fails(session::LOADING, OUT_OF_MEMORY),
    FaultCase("a typed value longer than a string can hold")
        .from(Input::HugeToken)
        .fails(session::loaded(2) + session::MENU + session::ADD_FIRST_NAME, OUT_OF_MEMORY),
};

// Generates the records into contacts.txt in the current directory, with LF line ends.
inline void writeContacts(int records) { session::writeGenerated("contacts.txt", records); }

// The size of the HugeValue book: more than a 32-bit system's string holds.
inline constexpr long long HUGE_BOOK_SIZE = 3LL << 30;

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
        case Input::EmptyWrites:
            // A write of nothing reaches a Windows pipe's reader as a read of nothing.
            writeSome(test.typed.data(), 0);
            feed(writeSome, test.typed, false);
            writeSome(test.typed.data(), 0);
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

// How often the text occurs in the file.
inline std::size_t occurrences(const char* name, const std::string& text) {
    const std::string contents = contentsOf(name);
    std::size_t count = 0;
    for (std::size_t at = contents.find(text); at != std::string::npos;
         at = contents.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// Waits until the file holds the text at least the given number of times; false after the
// timeout.
inline bool waitForText(const char* name, const std::string& text, std::size_t times,
                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (occurrences(name, text) < times) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Types the case's lines, each only once its menu's prompt shows in the file "output" and
// the program waits for input (programWaits() says it does), so that a line that the program
// would see only when the input closes gets no answer.
template <typename WriteSome, typename ProgramWaits>
void typeLateLines(const FaultCase& test, WriteSome writeSome, ProgramWaits programWaits) {
    std::istringstream lines(test.typed);
    std::size_t prompts = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!waitForText("output", "Choice: ", ++prompts, RUN_TIMEOUT)) {
            return;
        }
        if (!programWaits()) {
            ADD_FAILURE() << "the program never waited for the line after prompt " << prompts;
            return;
        }
        feed(writeSome, line + "\n", false);
    }
}

// Reads a pipe slowly through readSome, which reads what it can into the bytes it is given
// and returns how many, 0 at the pipe's end or a negative number when it failed, until the
// end; keeps what arrives within the bound.
template <typename ReadSome>
std::string drainSlowly(ReadSome readSome) {
    std::string received;
    std::array<char, 4096> piece{};
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto got = readSome(piece.data(), piece.size());
        if (got <= 0 || received.size() > OUTPUT_BOUND) {
            return received;
        }
        received.append(piece.data(), static_cast<std::size_t>(got));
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

// A test's name from its case's name: letters and digits kept, everything else an underscore.
inline std::string testName(std::string name) {
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

inline std::string caseName(const testing::TestParamInfo<FaultCase>& info) {
    return testName(info.param.name);
}

}  // namespace faults
