// The system calls on Windows, through the Win32 API. Bytes go to and from pipes and files as
// they are, in binary: the output is the same as on every other system, LF line ends
// included, and a typed CR LF reads as whitespace like any other. A console speaks UTF-16:
// the program's UTF-8 is converted on the way to it and from it, whatever the console's code
// pages, which are left as the user set them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "console_text.h"
#include "platform.h"
#include "system_calls_windows.h"

namespace platform {

namespace {

SystemCalls calls = {
    [](HANDLE handle, void* bytes, DWORD count, DWORD* got) {
        return ReadFile(handle, bytes, count, got, nullptr);
    },
    [](HANDLE handle, const void* bytes, DWORD count, DWORD* written) {
        return WriteFile(handle, bytes, count, written, nullptr);
    },
    [](const char* name) {
        return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    },
    [](int descriptor) { return _close(descriptor); },
    [](HANDLE handle) { return CloseHandle(handle); },
    [](HANDLE handle, DWORD* mode) { return GetConsoleMode(handle, mode); },
    [](HANDLE handle, char16_t* units, DWORD count, DWORD* got) {
        return ReadConsoleW(handle, units, count, got, nullptr);
    },
    [](HANDLE handle, const char16_t* units, DWORD count, DWORD* written) {
        return WriteConsoleW(handle, units, count, written, nullptr);
    },
    [](HANDLE handle, DWORD* state) {
        return GetNamedPipeHandleState(handle, state, nullptr, nullptr, nullptr, nullptr, 0);
    },
    [](HANDLE handle) { return PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr); },
    [](HANDLE handle) { return GetFileType(handle); },
    [](DWORD milliseconds) { Sleep(milliseconds); },
};

static_assert(sizeof(wchar_t) == sizeof(char16_t), "a console's units are UTF-16");

// The standard handle of a standard stream's descriptor.
DWORD standardHandleOf(int descriptor) {
    switch (descriptor) {
        case STANDARD_INPUT:
            return STD_INPUT_HANDLE;
        case STANDARD_OUTPUT:
            return STD_OUTPUT_HANDLE;
        default:
            return STD_ERROR_HANDLE;
    }
}

// The handle behind a descriptor. The standard streams are the process's standard handles,
// which a console program may lack altogether: a missing one is a null handle, and the calls
// on it fail as on any invalid handle, which reads as EBADF.
HANDLE handleOf(int descriptor) {
    if (descriptor >= STANDARD_INPUT && descriptor <= STANDARD_ERROR) {
        return GetStdHandle(standardHandleOf(descriptor));
    }
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// The errno value that says the same as a Win32 error, so that the diagnostic reads as on
// other systems.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_INVALID_HANDLE:
        case ERROR_ACCESS_DENIED:  // a handle opened without the right to read or write
            return EBADF;
        // The other end of the pipe has gone: closed, or being closed, or never connected.
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_NETNAME_DELETED:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        default:
            return EIO;
    }
}

// One call moves at most INT_MAX bytes or units: the Win32 calls count in DWORD, and a piece
// that an int can count too is one that the C runtime's own reads and writes could return.
DWORD pieceOf(std::size_t count) {
    return static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX));
}

// Nothing to read: missing, not this user's to read or a directory, held by a program that
// shares it with no one, or no file at that name at all (a path that is not found, a name
// that cannot be resolved). Failures of the system itself (no handle left, an I/O error, no
// memory) are not among them.
bool nothingToRead(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_CANT_RESOLVE_FILENAME:
            return true;
        default:
            return false;
    }
}

// One console read takes at most this many units, a line's worth and more.
constexpr DWORD CONSOLE_UNITS = 4096;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return calls.getConsoleMode(handle, &mode) != 0;
}

// A console to write to: GetConsoleMode needs the right to read, which a console opened for
// writing only (cmd's "> CON") lacks, so a character device that takes a console's write is
// one too. NUL, the other character device, takes none.
bool isConsoleOutput(HANDLE handle) {
    if (isConsole(handle)) {
        return true;
    }
    DWORD written = 0;
    return calls.getFileType(handle) == FILE_TYPE_CHAR &&
           calls.writeConsole(handle, u"", 0, &written) != 0;
}

// Whether another of the process's standard streams is this handle, as when a launcher gives
// standard output and standard error one handle.
bool sharedWithAnotherStream(DWORD which, HANDLE handle) {
    for (const DWORD other : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        if (other != which && GetStdHandle(other) == handle) {
            return true;
        }
    }
    return false;
}

// A pipe in PIPE_NOWAIT mode, whose reads and writes return at once.
bool isNonBlockingPipe(HANDLE handle) {
    DWORD state = 0;
    return calls.getPipeState(handle, &state) != 0 && (state & PIPE_NOWAIT) != 0;
}

// Waits before a call on a pipe that gave or took nothing is tried again: long enough not to
// spin, short enough that a typed line or a reader that drains the pipe is met at once. Each wait
// in a row is twice as long as the one before, up to a limit; progress starts again from the
// shortest.
class Pause {
public:
    void wait() {
        calls.sleep(milliseconds);
        milliseconds = std::min<DWORD>(2 * milliseconds, 16);
    }
    void reset() { milliseconds = 1; }

private:
    DWORD milliseconds = 1;
};

// What the console keeps of what is typed between reads: the text converted to UTF-8 and not
// yet handed out, and whether a line that begins with Ctrl+Z has ended the input. Kept for one
// handle, and begun afresh when the handle changes.
struct ConsoleInput {
    HANDLE handle = nullptr;
    Utf16ToUtf8 converter;
    std::array<char, Utf16ToUtf8::roomFor(CONSOLE_UNITS)> pending{};
    std::size_t start = 0;
    std::size_t end = 0;
    bool atLineStart = true;
    bool ended = false;
};

ConsoleInput consoleInput;

// The end of the input at a console, as Windows' own console programs take it.
constexpr char16_t END_OF_INPUT_KEY = 0x1A;  // Ctrl+Z

// How long a read that Ctrl+C broke off waits for the system's handler, which ends the
// process on a thread of its own, before it reads on: where Ctrl+C is ignored, the process
// goes on.
constexpr DWORD CTRL_C_PAUSE = 100;

std::ptrdiff_t readConsole(HANDLE handle, char* bytes, std::size_t count) {
    ConsoleInput& input = consoleInput;
    if (input.handle != handle) {
        input = ConsoleInput{};
        input.handle = handle;
    }
    while (input.start == input.end) {
        if (input.ended) {
            return 0;
        }
        std::array<char16_t, CONSOLE_UNITS> units{};
        DWORD got = 0;
        SetLastError(ERROR_SUCCESS);
        if (calls.readConsole(handle, units.data(), CONSOLE_UNITS, &got) == 0) {
            errno = errnoOf(GetLastError());
            return -1;
        }
        if (got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
            // Ctrl+C, which is no answer and no end of the input.
            calls.sleep(CTRL_C_PAUSE);
            continue;
        }
        input.start = 0;
        if (got == 0 || (input.atLineStart && units[0] == END_OF_INPUT_KEY)) {
            // Half a character typed before the end shows as U+FFFD, as in the middle.
            input.end = input.converter.finish(input.pending.data());
            input.ended = true;
            continue;
        }
        input.atLineStart = units[got - 1] == u'\n';
        input.end = input.converter.convert(units.data(), got, input.pending.data());
    }
    const std::size_t piece = std::min(count, input.end - input.start);
    std::memcpy(bytes, input.pending.data() + input.start, piece);
    input.start += piece;
    return static_cast<std::ptrdiff_t>(piece);
}

// What a console keeps of the output between writes: the part of a character that the end of
// a write cut off. One for each standard stream that writes, begun afresh when its handle
// changes.
struct ConsoleOutput {
    HANDLE handle = nullptr;
    Utf8ToUtf16 converter;
};

std::array<ConsoleOutput, 2> consoleOutputs;

ConsoleOutput& consoleOutputOf(int descriptor, HANDLE handle) {
    ConsoleOutput& output = consoleOutputs[descriptor == STANDARD_ERROR ? 1 : 0];
    if (output.handle != handle) {
        output = ConsoleOutput{};
        output.handle = handle;
    }
    return output;
}

bool writeUnits(HANDLE handle, const char16_t* units, std::size_t count) {
    while (count > 0) {
        DWORD written = 0;
        if (calls.writeConsole(handle, units, pieceOf(count), &written) == 0) {
            errno = errnoOf(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        units += written;
        count -= written;
    }
    return true;
}

bool writeConsole(ConsoleOutput& output, const char* bytes, std::size_t count) {
    std::array<char16_t, CONSOLE_UNITS> units{};
    const char* next = bytes;
    const char* const end = bytes + count;
    while (next != end) {
        const std::size_t converted =
            output.converter.convert(next, end, units.data(), units.size());
        if (!writeUnits(output.handle, units.data(), converted)) {
            return false;
        }
    }
    return true;
}

// Shows a character that the output's last write cut off as U+FFFD, so that nothing held is
// lost when the output ends.
bool finishConsole(ConsoleOutput& output) {
    char16_t rest = 0;
    return writeUnits(output.handle, &rest, output.converter.finish(&rest));
}

}  // namespace

SystemCalls& systemCalls() { return calls; }

std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count) {
    const HANDLE handle = handleOf(descriptor);
    if (descriptor == STANDARD_INPUT && isConsole(handle)) {
        return readConsole(handle, bytes, count);
    }
    Pause pause;
    for (;;) {
        DWORD got = 0;
        if (calls.readFile(handle, bytes, pieceOf(count), &got) != 0) {
            // A read that gives nothing is the end of the input, as the C runtime's _read takes
            // it, with one exception: the writer of a Windows pipe can write nothing, which
            // its reader reads as nothing while the pipe stays open. The peek tells that pipe
            // from everything else that gives nothing at its end (a Unix pipe, a FIFO or a
            // socket under Wine, a socket on Windows), and the pause keeps a pipe that gives
            // nothing again and again, as a non-blocking one does, from spinning.
            if (got > 0 || calls.peekPipe(handle) == 0) {
                return static_cast<std::ptrdiff_t>(got);
            }
            pause.wait();
            continue;
        }
        const DWORD error = GetLastError();
        // A message of a message-mode pipe longer than the read: these are its first bytes,
        // and the next read gives the rest.
        if (error == ERROR_MORE_DATA && got > 0) {
            return static_cast<std::ptrdiff_t>(got);
        }
        // The writer of a pipe closed it, or a file reached its end: the end of the input, as
        // on other systems.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
            error == ERROR_HANDLE_EOF) {
            return 0;
        }
        // A non-blocking pipe with nothing in it yet, or the server end of a named pipe whose
        // client has not connected yet: the writer is still to come, as a FIFO's is on other
        // systems.
        if ((error == ERROR_NO_DATA && isNonBlockingPipe(handle)) ||
            error == ERROR_PIPE_LISTENING) {
            pause.wait();
            continue;
        }
        errno = errnoOf(error);
        return -1;
    }
}

bool writeAll(int descriptor, const char* bytes, std::size_t count) {
    const HANDLE handle = handleOf(descriptor);
    if (descriptor != STANDARD_INPUT && descriptor <= STANDARD_ERROR && isConsoleOutput(handle)) {
        return writeConsole(consoleOutputOf(descriptor, handle), bytes, count);
    }
    Pause pause;
    while (count > 0) {
        DWORD written = 0;
        if (calls.writeFile(handle, bytes, pieceOf(count), &written) == 0) {
            errno = errnoOf(GetLastError());
            return false;
        }
        if (written > 0) {
            bytes += written;
            count -= written;
            pause.reset();
        } else if (isNonBlockingPipe(handle)) {
            // A full non-blocking pipe takes nothing until its reader drains it.
            pause.wait();
        } else {
            errno = EIO;
            return false;
        }
    }
    return true;
}

OpenedFile openForReading(const char* name) {
    // A directory, like a file this user may not read, fails with ERROR_ACCESS_DENIED here. The
    // file is read through its handle, so the C runtime's text mode never applies to it.
    const HANDLE handle = calls.createFile(name);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return {-1, nothingToRead(error) ? 0 : errnoOf(error)};
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (descriptor == -1) {
        const int failure = errno;
        calls.closeHandle(handle);
        return {-1, failure};
    }
    return {descriptor, 0};
}

void closeFile(int descriptor) { calls.close(descriptor); }

bool closeAfterWriting(int descriptor) {
    if (descriptor < STANDARD_INPUT || descriptor > STANDARD_ERROR) {
        // As on other systems, an interrupted close has closed all the same.
        return calls.close(descriptor) == 0 || errno == EINTR;
    }
    const DWORD which = standardHandleOf(descriptor);
    const HANDLE handle = GetStdHandle(which);
    // A console's last character, should a write have cut it, is output like any other: a
    // failure to show it is the close's first error, and the handle is closed all the same.
    int failure = 0;
    if (descriptor != STANDARD_INPUT && isConsoleOutput(handle) &&
        !finishConsole(consoleOutputOf(descriptor, handle))) {
        failure = errno;
    }
    // Nothing may reach the handle's number once it is closed, and the system may give it to
    // something else: a failed close has closed it too.
    SetStdHandle(which, nullptr);
    // Another standard stream on the same handle still needs it.
    if (!sharedWithAnotherStream(which, handle) && calls.closeHandle(handle) == 0 && failure == 0) {
        failure = errnoOf(GetLastError());
    }
    errno = failure;
    return failure == 0;
}

}  // namespace platform
