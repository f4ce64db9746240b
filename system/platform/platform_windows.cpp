// The system calls on Windows, through the Win32 API. Bytes go to and from the handles as
// they are, in binary: the output is the same as on every other system, LF line ends
// included, and a typed CR LF reads as whitespace like any other.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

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
    [](const char* name, int flags) { return _open(name, flags); },
    [](int descriptor) { return _close(descriptor); },
    [](HANDLE handle) { return CloseHandle(handle); },
};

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
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:  // the pipe's reader has closed it
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

// One call moves at most this much: the Win32 calls count in DWORD.
DWORD pieceOf(std::size_t count) {
    return static_cast<DWORD>(std::min<std::size_t>(count, INT_MAX));
}

bool nothingToRead(int error) { return error == ENOENT || error == EACCES || error == EPERM; }

}  // namespace

SystemCalls& systemCalls() { return calls; }

std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count) {
    DWORD got = 0;
    if (calls.readFile(handleOf(descriptor), bytes, pieceOf(count), &got) == 0) {
        const DWORD error = GetLastError();
        // The writer of a pipe closed it, or a file or console reached its end: the end of the
        // input, as on other systems.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = errnoOf(error);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

bool writeAll(int descriptor, const char* bytes, std::size_t count) {
    const HANDLE handle = handleOf(descriptor);
    while (count > 0) {
        DWORD written = 0;
        if (calls.writeFile(handle, bytes, pieceOf(count), &written) == 0) {
            errno = errnoOf(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

OpenedFile openForReading(const char* name) {
    // A directory, like a file this user may not read, fails with EACCES here. The file is
    // read through its handle, so the C runtime's text mode never applies to it.
    const int descriptor = calls.open(name, _O_RDONLY | _O_NOINHERIT);
    if (descriptor == -1) {
        return {-1, nothingToRead(errno) ? 0 : errno};
    }
    return {descriptor, 0};
}

void closeFile(int descriptor) { calls.close(descriptor); }

bool closeOutput(int descriptor) {
    if (descriptor < STANDARD_INPUT || descriptor > STANDARD_ERROR) {
        return calls.close(descriptor) == 0;
    }
    const DWORD which = standardHandleOf(descriptor);
    if (calls.closeHandle(GetStdHandle(which)) == 0) {
        errno = errnoOf(GetLastError());
        return false;
    }
    // Nothing may reach the handle's number once the system has given it to something else.
    SetStdHandle(which, nullptr);
    return true;
}

}  // namespace platform
