// The Windows system calls on real pipes, files and standard handles: the end of a pipe is the
// end of the input, a non-blocking pipe is waited for, and each failure comes back as the
// errno value that other systems give. A console is stood in for by fakes of its calls: it
// speaks UTF-16, whatever pieces the program writes and reads in.
#ifdef _WIN32
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "system_calls_windows.h"
#include "temp_directory.h"

namespace {

// Both ends of an anonymous pipe as C runtime descriptors, closed when still open at the end.
class PipeEnds {
public:
    PipeEnds() {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (CreatePipe(&read, &write, nullptr, 0) != 0) {
            reader = _open_osfhandle(reinterpret_cast<intptr_t>(read), _O_RDONLY | _O_BINARY);
            writer = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
        }
    }
    ~PipeEnds() {
        closeReader();
        closeWriter();
    }
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;

    [[nodiscard]] int readEnd() const { return reader; }
    [[nodiscard]] int writeEnd() const { return writer; }
    void closeReader() { closeOnce(reader); }
    void closeWriter() { closeOnce(writer); }

private:
    static void closeOnce(int& descriptor) {
        if (descriptor >= 0) {
            _close(descriptor);
            descriptor = -1;
        }
    }

    int reader = -1;
    int writer = -1;
};

// Puts the platform's table of calls and the standard handles back as they were.
class SavedPlatform {
public:
    SavedPlatform()
        : calls(platform::systemCalls()),
          input(GetStdHandle(STD_INPUT_HANDLE)),
          output(GetStdHandle(STD_OUTPUT_HANDLE)),
          errors(GetStdHandle(STD_ERROR_HANDLE)) {}
    ~SavedPlatform() {
        platform::systemCalls() = calls;
        SetStdHandle(STD_INPUT_HANDLE, input);
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, errors);
    }
    SavedPlatform(const SavedPlatform&) = delete;
    SavedPlatform& operator=(const SavedPlatform&) = delete;

private:
    platform::SystemCalls calls;
    HANDLE input;
    HANDLE output;
    HANDLE errors;
};

TEST(WindowsPlatform, PipeWhoseWriterClosedEndsTheInput) {
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    ASSERT_TRUE(platform::writeAll(pipe.writeEnd(), "7\r\n", 3));
    pipe.closeWriter();
    std::array<char, 8> bytes{};
    EXPECT_EQ(platform::readSome(pipe.readEnd(), bytes.data(), bytes.size()), 3);
    EXPECT_EQ(std::string(bytes.data(), 3), "7\r\n");
    EXPECT_EQ(platform::readSome(pipe.readEnd(), bytes.data(), bytes.size()), 0);
}

TEST(WindowsPlatform, PipeWhoseReaderClosedIsABrokenPipe) {
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    pipe.closeReader();
    errno = 0;
    EXPECT_FALSE(platform::writeAll(pipe.writeEnd(), "Choice: ", 8));
    EXPECT_EQ(errno, EPIPE);
}

// A console program may be started with no standard input or output at all.
TEST(WindowsPlatform, MissingStandardHandleIsABadDescriptor) {
    const HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    std::array<char, 8> bytes{};
    errno = 0;
    const std::ptrdiff_t got =
        platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size());
    const int readError = errno;
    errno = 0;
    const bool written = platform::writeAll(platform::STANDARD_OUTPUT, "x", 1);
    const int writeError = errno;
    SetStdHandle(STD_INPUT_HANDLE, savedInput);
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);
    EXPECT_EQ(got, -1);
    EXPECT_EQ(readError, EBADF);
    EXPECT_FALSE(written);
    EXPECT_EQ(writeError, EBADF);
}

// A file reads as it was written, CR LF and all, to its end; a missing one and a directory
// have nothing to read and are no failure.
TEST(WindowsPlatform, OpensFilesForReadingInBinary) {
    const TempDirectory directory;
    std::ofstream("contacts.txt", std::ios::binary) << "Ada Lovelace\r\n1815\n";
    CreateDirectoryA("folder", nullptr);
    const platform::OpenedFile file = platform::openForReading("contacts.txt");
    const int descriptor = file.descriptor;
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(file.failure, 0);
    std::string contents;
    std::array<char, 5> piece{};
    for (std::ptrdiff_t got = 0;
         (got = platform::readSome(descriptor, piece.data(), piece.size())) > 0;) {
        contents.append(piece.data(), static_cast<std::size_t>(got));
    }
    platform::closeFile(descriptor);
    EXPECT_EQ(contents, "Ada Lovelace\r\n1815\n");
    for (const char* nothing : {"missing.txt", "folder"}) {
        SCOPED_TRACE(nothing);
        const platform::OpenedFile none = platform::openForReading(nothing);
        EXPECT_EQ(none.descriptor, -1);
        EXPECT_EQ(none.failure, 0);
    }
}

// Each Win32 error that says there is no file to read at that name opens nothing, quietly;
// every other one is a failure with the errno that says the same.
TEST(WindowsPlatform, OpenFailsQuietlyOnlyWhenThereIsNothingToRead) {
    struct OpenCase {
        DWORD error;
        int failure;  // 0: nothing to read
    };
    static DWORD failing = 0;
    const OpenCase cases[] = {
        {ERROR_FILE_NOT_FOUND, 0},
        {ERROR_PATH_NOT_FOUND, 0},
        {ERROR_ACCESS_DENIED, 0},
        {ERROR_SHARING_VIOLATION, 0},
        {ERROR_INVALID_NAME, 0},
        {ERROR_BAD_PATHNAME, 0},
        {ERROR_DIRECTORY, 0},
        {ERROR_FILENAME_EXCED_RANGE, 0},
        {ERROR_CANT_RESOLVE_FILENAME, 0},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_OUTOFMEMORY, ENOMEM},
        {ERROR_GEN_FAILURE, EIO},
        {ERROR_INVALID_HANDLE, EBADF},
    };
    for (const OpenCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "Win32 error " << test.error);
        const SavedPlatform saved;
        failing = test.error;
        platform::systemCalls().createFile = [](const char*) -> HANDLE {
            SetLastError(failing);
            return INVALID_HANDLE_VALUE;
        };
        const platform::OpenedFile file = platform::openForReading("contacts.txt");
        EXPECT_EQ(file.descriptor, -1);
        EXPECT_EQ(file.failure, test.failure);
    }
}

// A contacts.txt that another program holds open for writing, as an editor may, is read all
// the same: the file is opened sharing it with writers.
TEST(WindowsPlatform, OpensAFileThatAnotherProgramHoldsOpenForWriting) {
    const TempDirectory directory;
    std::ofstream("contacts.txt", std::ios::binary) << "Ada Lovelace 1815 ada@x 555-1\n";
    const HANDLE writer =
        CreateFileA("contacts.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const platform::OpenedFile file = platform::openForReading("contacts.txt");
    std::array<char, 64> bytes{};
    std::ptrdiff_t got = -1;
    if (file.descriptor >= 0) {
        got = platform::readSome(file.descriptor, bytes.data(), bytes.size());
        platform::closeFile(file.descriptor);
    }
    CloseHandle(writer);
    EXPECT_EQ(file.failure, 0);
    ASSERT_GE(file.descriptor, 0) << "not opened beside its writer";
    EXPECT_EQ(std::string(bytes.data(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0))),
              "Ada Lovelace 1815 ada@x 555-1\n");
}

// With every descriptor of the C runtime taken, the file cannot be told from a missing one by
// opening it; that is a failure to report, as on other systems.
TEST(WindowsPlatform, NoDescriptorLeftIsAFailure) {
    const TempDirectory directory;
    std::ofstream("contacts.txt", std::ios::binary) << "Ada Lovelace 1815 ada@x 555-1\n";
    std::vector<int> taken;
    for (int descriptor = 0; (descriptor = _open("contacts.txt", _O_RDONLY)) >= 0;) {
        taken.push_back(descriptor);
    }
    const int exhausted = errno;
    // The file's handle, which no descriptor could be given, is closed again.
    static int handlesClosed = 0;
    handlesClosed = 0;
    platform::SystemCalls& calls = platform::systemCalls();
    const platform::SystemCalls saved = calls;
    calls.closeHandle = [](HANDLE handle) -> BOOL {
        ++handlesClosed;
        return CloseHandle(handle);
    };
    const platform::OpenedFile file = platform::openForReading("contacts.txt");
    calls = saved;
    for (const int open : taken) {
        _close(open);
    }
    // The C runtime says ENFILE for its own table being full.
    ASSERT_TRUE(exhausted == EMFILE || exhausted == ENFILE) << "errno " << exhausted;
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(file.failure, exhausted);
    EXPECT_EQ(handlesClosed, 1) << "the file's handle was left open";
}

// A console stood in for by fakes: a handle no real object has, what was typed at it, a line
// or part of one a read, and what was shown on it. A read of CTRL_C is broken off by Ctrl+C,
// as the console breaks it off: no units, and ERROR_OPERATION_ABORTED.
struct FakeConsole {
    std::vector<std::u16string> typed;
    std::size_t reads = 0;
    std::u16string shown;
    DWORD writeLimit = 0;  // the most units one write takes, or 0 for all
    std::vector<DWORD> pauses;
};

const std::u16string CTRL_C = u"<Ctrl+C>";

FakeConsole console;
// A new one for each fake console, as the platform keeps what a console's reads and writes
// left for the next ones as long as its handle stays the same.
HANDLE consoleHandle = nullptr;

// Makes a new fake console the standard input and output.
void useFakeConsole(std::vector<std::u16string> typed) {
    console = FakeConsole{std::move(typed), 0, {}, 0, {}};
    static std::intptr_t made = 0;
    consoleHandle = reinterpret_cast<HANDLE>(0x7A7A + 4 * ++made);
    platform::SystemCalls& calls = platform::systemCalls();
    calls.getConsoleMode = [](HANDLE handle, DWORD* mode) -> BOOL {
        *mode = 0;
        return handle == consoleHandle ? TRUE : FALSE;
    };
    calls.readConsole = [](HANDLE /*handle*/, char16_t* units, DWORD count, DWORD* got) -> BOOL {
        *got = 0;
        if (console.reads < console.typed.size()) {
            const std::u16string& line = console.typed[console.reads++];
            if (line == CTRL_C) {
                SetLastError(ERROR_OPERATION_ABORTED);
                return TRUE;
            }
            *got = static_cast<DWORD>(std::min<std::size_t>(line.size(), count));
            std::memcpy(units, line.data(), *got * sizeof(char16_t));
        }
        return TRUE;
    };
    calls.writeConsole = [](HANDLE /*handle*/, const char16_t* units, DWORD count,
                            DWORD* written) -> BOOL {
        const DWORD taken =
            console.writeLimit == 0 ? count : std::min<DWORD>(count, console.writeLimit);
        console.shown.append(units, taken);
        *written = taken;
        return TRUE;
    };
    calls.closeHandle = [](HANDLE /*handle*/) -> BOOL { return TRUE; };
    calls.sleep = [](DWORD milliseconds) { console.pauses.push_back(milliseconds); };
    SetStdHandle(STD_INPUT_HANDLE, consoleHandle);
    SetStdHandle(STD_OUTPUT_HANDLE, consoleHandle);
}

// The program's UTF-8 shows as its characters, whatever its writes cut: a cut character is
// held until the next write completes it, one that the next byte does not continue shows as
// U+FFFD at once, with that byte after it, and one still cut at the close shows as U+FFFD.
TEST(WindowsConsole, ShowsTheProgramsUtf8AsItsCharacters) {
    const SavedPlatform saved;
    useFakeConsole({});
    const auto write = [](const std::string& bytes) {
        EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, bytes.data(), bytes.size()));
        return console.shown;
    };
    EXPECT_EQ(write("Jos\xC3"), u"Jos");
    EXPECT_EQ(write("\xA9 \xE4\xB8"), u"Jos\u00E9 ");
    EXPECT_EQ(write("\xAD\n"), u"Jos\u00E9 \u4E2D\n");
    EXPECT_EQ(write("\xF0\x9F"), u"Jos\u00E9 \u4E2D\n");
    EXPECT_EQ(write("A"), u"Jos\u00E9 \u4E2D\n\uFFFDA");
    EXPECT_EQ(write("\xE4"), u"Jos\u00E9 \u4E2D\n\uFFFDA");
    EXPECT_TRUE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
    EXPECT_EQ(console.shown, u"Jos\u00E9 \u4E2D\n\uFFFDA\uFFFD");
}

// A character that the last write cut, shown as U+FFFD when the output ends, is output that
// may fail like any other: a console that refuses it fails the close, which closes the handle
// all the same and reports that first error, not the close's own.
TEST(WindowsConsole, FailingToShowTheCutCharacterFailsTheCloseWhichStillCloses) {
    struct CutCase {
        DWORD error;  // what the console's write fails with
        int failure;  // what the close reports
        bool closeFails;
    };
    static int closes = 0;
    static DWORD writeError = 0;
    const CutCase cases[] = {
        {ERROR_GEN_FAILURE, EIO, false},
        {ERROR_GEN_FAILURE, EIO, true},
        {ERROR_NO_DATA, EPIPE, false},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, true},
    };
    for (const CutCase& test : cases) {
        const bool closeFails = test.closeFails;
        SCOPED_TRACE(testing::Message() << "Win32 error " << test.error
                                        << (closeFails ? ", the close fails too" : ""));
        const SavedPlatform saved;
        useFakeConsole({});
        // Standard output's handle of its own, which its close closes.
        SetStdHandle(STD_INPUT_HANDLE, nullptr);
        closes = 0;
        writeError = test.error;
        EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "ok\xE4", 3));
        platform::SystemCalls& calls = platform::systemCalls();
        calls.writeConsole = [](HANDLE, const char16_t*, DWORD, DWORD*) -> BOOL {
            SetLastError(writeError);
            return FALSE;
        };
        if (closeFails) {
            calls.closeHandle = [](HANDLE) -> BOOL {
                ++closes;
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            };
        } else {
            calls.closeHandle = [](HANDLE) -> BOOL {
                ++closes;
                return TRUE;
            };
        }
        errno = 0;
        EXPECT_FALSE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
        EXPECT_EQ(errno, test.failure);
        EXPECT_EQ(closes, 1) << "the handle was left open";
        EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), nullptr) << "the handle stayed standard output";
    }
}

// A console that takes only part of a write is given the rest, each unit once.
TEST(WindowsConsole, ShortWritesAreCompleted) {
    const SavedPlatform saved;
    useFakeConsole({});
    console.writeLimit = 3;
    const std::string text = "Jos\xC3\xA9 M\xC3\xBCller \xE4\xB8\xAD\xE6\x96\x87\n";
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, text.data(), text.size()));
    EXPECT_EQ(console.shown, u"Jos\u00E9 M\u00FCller \u4E2D\u6587\n");
}

// Output that ends on a whole character shows nothing more at the close.
TEST(WindowsConsole, AWholeLastCharacterAddsNothingAtTheClose) {
    const SavedPlatform saved;
    useFakeConsole({});
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "ok \xC3\xA9\n", 6));
    EXPECT_TRUE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
    EXPECT_EQ(console.shown, u"ok \u00E9\n");
}

// A console write that takes nothing and gives no reason would be retried for ever: it is an
// I/O error at once. The fake gives in after a few tries, so that a retry cannot hang the test.
TEST(WindowsConsole, AWriteThatTakesNothingIsAnIoError) {
    const SavedPlatform saved;
    useFakeConsole({});
    static int tries = 0;
    tries = 0;
    platform::systemCalls().writeConsole = [](HANDLE, const char16_t*, DWORD count,
                                              DWORD* written) -> BOOL {
        *written = ++tries > 3 ? count : 0;
        return TRUE;
    };
    errno = 0;
    EXPECT_FALSE(platform::writeAll(platform::STANDARD_OUTPUT, "Choice: ", 8));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(tries, 1);
}

// Standard output and standard error on one console each keep their own cut character: a
// diagnostic written between the two halves of output's character breaks neither.
TEST(WindowsConsole, OutputAndErrorsKeepTheirOwnCutCharacter) {
    const SavedPlatform saved;
    useFakeConsole({});
    SetStdHandle(STD_ERROR_HANDLE, consoleHandle);
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "ok \xE4", 4));
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_ERROR, "failed \xC3", 8));
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "\xB8\xAD\n", 3));
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_ERROR, "\xA9\n", 2));
    EXPECT_EQ(console.shown, u"ok failed \u4E2D\n\u00E9\n");
}

// What one console was left holding is not shown on another that takes its place.
TEST(WindowsConsole, ANewConsoleStartsAfresh) {
    const SavedPlatform saved;
    useFakeConsole({});
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "\xE4\xB8", 2));
    useFakeConsole({});
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "A", 1));
    EXPECT_EQ(console.shown, u"A");
}

// What is typed reaches the program as UTF-8, in pieces of any size it asks for, a surrogate
// pair that two reads cut included, and each byte once. A line that begins with Ctrl+Z ends
// the input; a Ctrl+Z elsewhere is text.
TEST(WindowsConsole, HandsWhatIsTypedOverAsUtf8UntilALineBeginsWithCtrlZ) {
    const std::string expected =
        "Jos\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\r\nab\x1A\r\ngh\x1Aij\r\n";
    for (const std::size_t piece : {1, 2, 3, 7, 4096}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece << " bytes");
        const SavedPlatform saved;
        // A line longer than a read comes in two reads; a Ctrl+Z that starts the second is text.
        useFakeConsole({u"Jos\u00E9 \u4E2D \xD83D", u"\xDE00\r\n", u"ab\x1A\r\n", u"gh",
                        u"\x1Aij\r\n", u"\x1A\r\n", u"never read\r\n"});
        std::string received;
        std::vector<char> bytes(piece);
        for (std::ptrdiff_t got = 0;
             (got = platform::readSome(platform::STANDARD_INPUT, bytes.data(), piece)) > 0;) {
            ASSERT_LE(static_cast<std::size_t>(got), piece);
            received.append(bytes.data(), static_cast<std::size_t>(got));
        }
        EXPECT_EQ(received, expected);
        EXPECT_EQ(platform::readSome(platform::STANDARD_INPUT, bytes.data(), piece), 0)
            << "read on after the end";
        EXPECT_EQ(console.reads, 6U);
    }
}

// Half a character read just before the console has nothing more to give shows as U+FFFD,
// as anywhere else, and a read that gives nothing is the end of the input.
TEST(WindowsConsole, HalfACharacterBeforeTheEndIsAReplacementCharacter) {
    const SavedPlatform saved;
    useFakeConsole({u"ok\xD83D", u"", u"never read"});
    std::array<char, 16> bytes{};
    std::string received;
    for (std::ptrdiff_t got = 0;
         (got = platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size())) > 0;) {
        received.append(bytes.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received, "ok\xEF\xBF\xBD");
}

// Ctrl+C at the console breaks the read off, while the system's handler ends the process on a
// thread of its own. That is no answer and no end of the input: the read waits for the
// handler, and where the process goes on (Ctrl+C ignored), reads on.
TEST(WindowsConsole, CtrlCIsNeitherAnAnswerNorTheEndOfInput) {
    const SavedPlatform saved;
    useFakeConsole({CTRL_C, u"7\r\n", CTRL_C, CTRL_C, u"8\r\n"});
    std::string received;
    std::array<char, 16> bytes{};
    for (std::ptrdiff_t got = 0;
         (got = platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size())) > 0;) {
        received.append(bytes.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received, "7\r\n8\r\n");
    EXPECT_EQ(console.reads, 5U) << "the input ended before the console did";
    ASSERT_EQ(console.pauses.size(), 3U) << "a read broken off was not waited after";
    for (const DWORD pause : console.pauses) {
        EXPECT_GE(pause, 10U) << "too short a wait for the handler's thread";
    }
}

// A console read that fails is a failure, with the errno that says the same as its error.
TEST(WindowsConsole, FailedReadIsAFailureWithItsErrno) {
    const SavedPlatform saved;
    useFakeConsole({});
    platform::systemCalls().readConsole = [](HANDLE, char16_t*, DWORD, DWORD* got) -> BOOL {
        *got = 0;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    };
    std::array<char, 8> bytes{};
    errno = 0;
    EXPECT_EQ(platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size()), -1);
    EXPECT_EQ(errno, EBADF);
}

// A console opened for writing only, as cmd's "> CON" opens it, fails GetConsoleMode, which
// needs the right to read: a character device that takes a console's write is a console all
// the same, and shows the program's UTF-8 as its characters, up to the character that the
// close finds cut, shown as U+FFFD. NUL, the other character device, takes no console's write,
// and gets the bytes.
TEST(WindowsConsole, CharacterDeviceThatTakesAConsolesWriteIsAConsole) {
    static std::string bytesWritten;
    for (const bool takesConsoleWrites : {true, false}) {
        SCOPED_TRACE(takesConsoleWrites ? "a console opened for writing only" : "NUL");
        const SavedPlatform saved;
        useFakeConsole({});
        bytesWritten.clear();
        platform::SystemCalls& calls = platform::systemCalls();
        calls.getConsoleMode = [](HANDLE, DWORD*) -> BOOL {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        };
        calls.getFileType = [](HANDLE) -> DWORD { return FILE_TYPE_CHAR; };
        if (!takesConsoleWrites) {
            calls.writeConsole = [](HANDLE, const char16_t*, DWORD, DWORD*) -> BOOL {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            };
        }
        calls.writeFile = [](HANDLE, const void* bytes, DWORD count, DWORD* written) -> BOOL {
            bytesWritten.append(static_cast<const char*>(bytes), count);
            *written = count;
            return TRUE;
        };
        const std::string text = "Jos\xC3\xA9 M\xC3\xBCller\nok\xE4";
        EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, text.data(), text.size()));
        EXPECT_TRUE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
        EXPECT_EQ(console.shown, takesConsoleWrites ? u"Jos\u00E9 M\u00FCller\nok\uFFFD" : u"");
        EXPECT_EQ(bytesWritten, takesConsoleWrites ? "" : text);
    }
}

// Standard output and standard error may be one handle, as a launcher can give them: closing
// standard output at the end leaves that handle to standard error, whose diagnostic still
// reaches the file. A handle of its own is closed.
TEST(WindowsPlatform, ClosingOutputLeavesStandardErrorItsHandle) {
    const SavedPlatform saved;
    const TempDirectory directory;
    const HANDLE file = CreateFileA("output", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    SetStdHandle(STD_ERROR_HANDLE, file);
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "Choice: ", 8));
    EXPECT_TRUE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_ERROR, "failed\n", 7));
    DWORD flags = 0;
    EXPECT_NE(GetHandleInformation(file, &flags), 0) << "closed with standard output";
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    CloseHandle(file);

    const HANDLE own = CreateFileA("own", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(own, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, own);
    EXPECT_TRUE(platform::closeAfterWriting(platform::STANDARD_OUTPUT));
    EXPECT_EQ(GetHandleInformation(own, &flags), 0) << "standard output left open";
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), nullptr);
    std::ifstream written("output", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "Choice: failed\n");
}

// A read that gives nothing is the end of the input on every kind of handle, but a Windows pipe
// that is still open, whose writer wrote nothing: the peek tells which. Nothing is read again
// at once after a read that gave nothing: each read after the first follows a pause, so that
// a handle that gives nothing for ever cannot make the program spin. A non-blocking pipe that
// has nothing yet is paused on the same way.
TEST(WindowsPlatform, AReadThatGivesNothingIsTheEndUnlessAPipeIsStillOpen) {
    struct EmptyReadCase {
        const char* name;
        bool peekFindsAPipe;  // what PeekNamedPipe says
        bool nonBlocking;     // what GetNamedPipeHandleState says
        DWORD failure;        // the error each empty read fails with, or 0: it succeeds
        std::ptrdiff_t got;
        int reads;
    };
    static int reads = 0;
    static EmptyReadCase current{};
    static std::vector<DWORD> pauses;
    const EmptyReadCase cases[] = {
        // A Unix pipe, a FIFO or a socket under Wine, a socket on Windows, NUL, a file.
        {"a handle the peek cannot look into", false, false, 0, 0, 1},
        {"a Windows pipe whose writer wrote nothing twice", true, false, 0, 1, 3},
        {"a non-blocking Windows pipe with nothing in it yet", true, true, ERROR_NO_DATA, 1, 3},
        // The pipe being closed, which only a non-blocking pipe waits out.
        {"a blocking Windows pipe that is being closed", true, false, ERROR_NO_DATA, -1, 1},
        {"a non-blocking Windows pipe that fails", true, true, ERROR_GEN_FAILURE, -1, 1},
        // Its writer, the client, is still to come.
        {"the server end of a named pipe before its client connects", true, false,
         ERROR_PIPE_LISTENING, 1, 3},
    };
    for (const EmptyReadCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SavedPlatform saved;
        reads = 0;
        current = test;
        pauses.clear();
        platform::SystemCalls& calls = platform::systemCalls();
        // Two reads that give nothing, then a single byte.
        calls.readFile = [](HANDLE, void* bytes, DWORD, DWORD* got) -> BOOL {
            *got = 0;
            if (++reads > 2) {
                *static_cast<char*>(bytes) = '7';
                *got = 1;
                return TRUE;
            }
            SetLastError(current.failure);
            return current.failure == 0 ? TRUE : FALSE;
        };
        calls.peekPipe = [](HANDLE) -> BOOL {
            SetLastError(current.peekFindsAPipe ? ERROR_SUCCESS : ERROR_NOT_SUPPORTED);
            return current.peekFindsAPipe ? TRUE : FALSE;
        };
        calls.getPipeState = [](HANDLE, DWORD* state) -> BOOL {
            *state = current.nonBlocking ? PIPE_NOWAIT : PIPE_WAIT;
            return current.peekFindsAPipe ? TRUE : FALSE;
        };
        calls.sleep = [](DWORD milliseconds) { pauses.push_back(milliseconds); };
        std::array<char, 8> bytes{};
        EXPECT_EQ(platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size()),
                  test.got);
        EXPECT_EQ(reads, test.reads);
        EXPECT_EQ(pauses.size(), static_cast<std::size_t>(reads - 1))
            << "read again without a pause";
    }
}

// A Windows pipe's writer that writes nothing before its line and after it has not ended the
// input: the line arrives, and the close ends it.
TEST(WindowsPlatform, WritingNothingIntoAPipeIsNotItsEnd) {
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    const HANDLE writer = reinterpret_cast<HANDLE>(_get_osfhandle(pipe.writeEnd()));
    DWORD written = 0;
    ASSERT_NE(WriteFile(writer, "", 0, &written, nullptr), 0);
    ASSERT_NE(WriteFile(writer, "7\r\n", 3, &written, nullptr), 0);
    ASSERT_NE(WriteFile(writer, "", 0, &written, nullptr), 0);
    pipe.closeWriter();
    std::string received;
    std::array<char, 8> bytes{};
    for (std::ptrdiff_t got = 0;
         (got = platform::readSome(pipe.readEnd(), bytes.data(), bytes.size())) > 0;) {
        received.append(bytes.data(), static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received, "7\r\n");
}

// Each Win32 error of a write is the errno that says the same on other systems, so that the
// diagnostic reads the same: a pipe whose other end has gone is a broken pipe, a full disk is
// ENOSPC, and what has no errno of its own is an I/O error.
TEST(WindowsPlatform, EachWriteErrorIsTheErrnoThatSaysTheSame) {
    struct ErrorCase {
        DWORD error;
        int failure;
    };
    const ErrorCase cases[] = {
        {ERROR_BROKEN_PIPE, EPIPE},          {ERROR_NO_DATA, EPIPE},
        {ERROR_PIPE_NOT_CONNECTED, EPIPE},   {ERROR_NETNAME_DELETED, EPIPE},
        {ERROR_DISK_FULL, ENOSPC},           {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},   {ERROR_OUTOFMEMORY, ENOMEM},
        {ERROR_INVALID_HANDLE, EBADF},       {ERROR_ACCESS_DENIED, EBADF},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_GEN_FAILURE, EIO},
    };
    static DWORD failure = 0;
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "Win32 error " << test.error);
        const SavedPlatform saved;
        failure = test.error;
        platform::systemCalls().writeFile = [](HANDLE, const void*, DWORD, DWORD* written) -> BOOL {
            *written = 0;
            SetLastError(failure);
            return FALSE;
        };
        errno = 0;
        EXPECT_FALSE(platform::writeAll(platform::STANDARD_OUTPUT, "Choice: ", 8));
        EXPECT_EQ(errno, test.failure);
    }
}

// A read that fails because the pipe's writer has gone, or at a file's end, is the end of the
// input; every other failure is a failure with its errno. The first part of a message longer
// than the read is no failure: it is handed over, and the next read gives the rest.
TEST(WindowsPlatform, EachReadErrorIsTheEndOrTheErrnoThatSaysTheSame) {
    struct ErrorCase {
        DWORD error;
        DWORD got;  // what the failing read gave all the same
        std::ptrdiff_t result;
        int failure;
    };
    const ErrorCase cases[] = {
        // The end of the input.
        {ERROR_BROKEN_PIPE, 0, 0, 0},
        {ERROR_PIPE_NOT_CONNECTED, 0, 0, 0},
        {ERROR_HANDLE_EOF, 0, 0, 0},
        // The first part of a message, however short.
        {ERROR_MORE_DATA, 8, 8, 0},
        {ERROR_MORE_DATA, 1, 1, 0},
        // Failures, whatever the read gave all the same.
        {ERROR_INVALID_HANDLE, 0, -1, EBADF},
        {ERROR_NOT_ENOUGH_MEMORY, 0, -1, ENOMEM},
        {ERROR_GEN_FAILURE, 0, -1, EIO},
        {ERROR_GEN_FAILURE, 4, -1, EIO},
    };
    static ErrorCase current{};
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "Win32 error " << test.error);
        const SavedPlatform saved;
        current = test;
        platform::systemCalls().readFile = [](HANDLE, void* bytes, DWORD count,
                                              DWORD* got) -> BOOL {
            *got = std::min(count, current.got);
            std::memset(bytes, '7', *got);
            SetLastError(current.error);
            return FALSE;
        };
        std::array<char, 8> bytes{};
        errno = 0;
        EXPECT_EQ(platform::readSome(platform::STANDARD_INPUT, bytes.data(), bytes.size()),
                  test.result);
        if (test.result < 0) {
            EXPECT_EQ(errno, test.failure);
        }
    }
}

// A write into a full non-blocking pipe is paused on, each pause twice as long as the one
// before, and progress starts the pauses again from the shortest: a writer neither spins nor
// waits longer than it must once its reader drains the pipe again.
TEST(WindowsPlatform, PausesOfAWriteStartAgainAfterProgress) {
    static std::vector<DWORD> pauses;
    static std::string taken;
    static int writes = 0;
    pauses.clear();
    taken.clear();
    writes = 0;
    const SavedPlatform saved;
    platform::SystemCalls& calls = platform::systemCalls();
    // Takes nothing, nothing, one byte, nothing, nothing, then the rest.
    calls.writeFile = [](HANDLE, const void* bytes, DWORD count, DWORD* written) -> BOOL {
        const int call = ++writes;
        *written = call == 3 ? 1 : call >= 6 ? count : 0;
        taken.append(static_cast<const char*>(bytes), *written);
        return TRUE;
    };
    calls.getPipeState = [](HANDLE, DWORD* state) -> BOOL {
        *state = PIPE_NOWAIT;
        return TRUE;
    };
    calls.sleep = [](DWORD milliseconds) { pauses.push_back(milliseconds); };
    EXPECT_TRUE(platform::writeAll(platform::STANDARD_OUTPUT, "Choice: ", 8));
    EXPECT_EQ(taken, "Choice: ");
    EXPECT_EQ(pauses, (std::vector<DWORD>{1, 2, 1, 2}));
}

// A Windows pipe whose writer has written nothing yet is still open: a read that gave nothing
// from it is no end, and the line written later arrives.
TEST(WindowsPlatform, AnOpenPipeThatHoldsNothingYetIsNoEnd) {
    const SavedPlatform saved;
    static platform::SystemCalls real = platform::systemCalls();
    real = platform::systemCalls();
    static int reads = 0;
    reads = 0;
    platform::SystemCalls& calls = platform::systemCalls();
    // The first read gives nothing, as a write of nothing does; the rest are the pipe's own.
    calls.readFile = [](HANDLE handle, void* bytes, DWORD count, DWORD* got) -> BOOL {
        if (++reads == 1) {
            *got = 0;
            return TRUE;
        }
        return real.readFile(handle, bytes, count, got);
    };
    calls.sleep = [](DWORD) {};
    PipeEnds pipe;
    ASSERT_GE(pipe.readEnd(), 0);
    std::thread typist([&pipe] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        DWORD written = 0;
        EXPECT_NE(WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(pipe.writeEnd())), "7\r\n", 3,
                            &written, nullptr),
                  0);
    });
    std::array<char, 8> bytes{};
    const std::ptrdiff_t got = platform::readSome(pipe.readEnd(), bytes.data(), bytes.size());
    typist.join();
    EXPECT_EQ(got, 3) << "an open pipe that held nothing ended the input";
    EXPECT_EQ(reads, 2);
}

// Puts a pipe end into PIPE_NOWAIT mode: its reads and writes return at once.
void setNoWait(int descriptor) {
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    EXPECT_NE(SetNamedPipeHandleState(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode,
                                      nullptr, nullptr),
              0);
}

// A non-blocking pipe is waited for, as on other systems, without spinning: a read finds a
// line typed late, and a write into a pipe that is read slowly sends every byte once. Each try
// that finds nothing is followed by a pause, the first of 1 ms and each one after it twice as
// long, up to 16 ms.
TEST(WindowsPlatform, NonBlockingPipesAreWaitedFor) {
    {
        SCOPED_TRACE("a line typed late");
        const SavedPlatform saved;
        static std::vector<DWORD> pauses;
        static std::atomic<int> reads{0};
        pauses.clear();
        reads = 0;
        static platform::SystemCalls real = platform::systemCalls();
        real = platform::systemCalls();
        platform::systemCalls().sleep = [](DWORD milliseconds) {
            pauses.push_back(milliseconds);
            Sleep(milliseconds);
        };
        platform::systemCalls().readFile = [](HANDLE handle, void* bytes, DWORD count,
                                              DWORD* got) -> BOOL {
            ++reads;
            return real.readFile(handle, bytes, count, got);
        };
        PipeEnds pipe;
        ASSERT_GE(pipe.readEnd(), 0);
        setNoWait(pipe.readEnd());
        std::thread typist([&pipe] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            DWORD written = 0;
            EXPECT_NE(WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(pipe.writeEnd())), "7\r\n",
                                3, &written, nullptr),
                      0);
        });
        std::array<char, 8> bytes{};
        const std::ptrdiff_t got = platform::readSome(pipe.readEnd(), bytes.data(), bytes.size());
        typist.join();
        EXPECT_EQ(got, 3);
        EXPECT_EQ(std::string(bytes.data(), 3), "7\r\n");
        ASSERT_FALSE(pauses.empty()) << "the read did not wait for the late line";
        EXPECT_EQ(static_cast<std::size_t>(reads.load()), pauses.size() + 1)
            << "a read was tried again without a pause";
        DWORD expected = 1;
        for (std::size_t i = 0; i < pauses.size(); ++i) {
            ASSERT_EQ(pauses[i], expected) << "pause " << i;
            expected = std::min<DWORD>(2 * expected, 16);
        }
    }
    {
        SCOPED_TRACE("a pipe read slowly");
        PipeEnds pipe;
        ASSERT_GE(pipe.readEnd(), 0);
        setNoWait(pipe.writeEnd());
        std::minstd_rand random(5);
        std::string sent(std::size_t{1} << 18, ' ');
        for (char& c : sent) {
            c = static_cast<char>('a' + random() % 26);
        }
        std::string received;
        std::thread reader([&pipe, &received, size = sent.size()] {
            std::array<char, 4096> piece{};
            while (received.size() < size) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                DWORD got = 0;
                if (ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(pipe.readEnd())), piece.data(),
                             piece.size(), &got, nullptr) == 0) {
                    break;
                }
                received.append(piece.data(), got);
            }
        });
        EXPECT_TRUE(platform::writeAll(pipe.writeEnd(), sent.data(), sent.size()));
        reader.join();
        EXPECT_EQ(received.size(), sent.size());
        EXPECT_TRUE(received == sent) << "the bytes that arrived differ from those written";
    }
}

}  // namespace

#else

#include <gtest/gtest.h>

// Only Windows has the calls these tests arrange: the suite is listed as skipped here.
TEST(WindowsPlatform, NeedsWindows) {
    GTEST_SKIP() << "needs the Windows calls, which only Windows has";
}
#endif
