/*
 * Injects faults under the platform layer on Windows by replacing entries of its table of Win32
 * and C runtime calls while an InjectedFaults object lives. Tests name descriptors and errno
 * values, but most fakes see handles and must report through SetLastError, so both are translated
 * on the way. The setters and the fakes meet in one shared record, which also keeps the real
 * calls. Only one object may live at a time, because a second would save the fakes as the real
 * calls.
 */
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "injected_faults.h"
#include "system_calls_windows.h"

namespace {

// The handle behind a descriptor, as the platform layer finds it.
HANDLE handleOf(int descriptor) {
    // Looked up when a fault is set, not at each call: if a standard handle is replaced
    // afterwards, the fault stays with the old one.
    switch (descriptor) {
        case 0:
            return GetStdHandle(STD_INPUT_HANDLE);
        case 1:
            return GetStdHandle(STD_OUTPUT_HANDLE);
        case 2:
            return GetStdHandle(STD_ERROR_HANDLE);
        default:
            return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    }
}

// A Win32 error that says what this errno says: the one the platform layer reads as it, or,
// where the errno means that there is no file to read, one of those that mean the same.
DWORD win32ErrorFor(int error) {
    switch (error) {
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case EPERM:
            return ERROR_SHARING_VIOLATION;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            return ERROR_GEN_FAILURE;  // an I/O error
    }
}

// No handle is this one: a fault set for nothing.
const HANDLE NONE = nullptr;

// writeError already holds a Win32 code, while openError and closeError hold an errno. closeError
// has to, because it serves both fakeClose, which sets errno, and fakeCloseHandle, which
// translates it.
struct Faults {
    platform::SystemCalls real{};
    int openError = 0;
    HANDLE failingWrites = NONE;
    DWORD writeError = 0;
    HANDLE writeNothingTo = NONE;
    int failingClose = -1;  // a descriptor of the C runtime's
    int closeError = 0;
    HANDLE failingCloseHandle = NONE;  // a standard stream's handle
    HANDLE recordedWrites = NONE;
    std::vector<std::size_t> written;
    bool recordingReads = false;
    std::vector<std::size_t> asked;
    std::vector<int> closedDescriptors;
};

// Counted apart from the faults, so that another thread may read it while the opens go on.
std::atomic<int> opensMade{0};

Faults& faults() {
    static Faults state;
    return state;
}

// Without the test for NONE, a call on a null handle would match every fault that is not set. It
// also means that a fault set on a stream with no handle never strikes.
bool is(HANDLE handle, HANDLE chosen) { return chosen != NONE && handle == chosen; }

BOOL fakeReadFile(HANDLE handle, void* bytes, DWORD count, DWORD* got) {
    Faults& state = faults();
    if (state.recordingReads) {
        state.asked.push_back(count);
    }
    return state.real.readFile(handle, bytes, count, got);
}

BOOL fakeWriteFile(HANDLE handle, const void* bytes, DWORD count, DWORD* written) {
    Faults& state = faults();
    if (is(handle, state.failingWrites)) {
        *written = 0;
        // Win32 callers learn the reason from GetLastError, so the error is set here rather than
        // in errno.
        SetLastError(state.writeError);
        return FALSE;
    }
    if (is(handle, state.writeNothingTo)) {
        // Works once: this write succeeds with zero bytes, and the next one reaches the system.
        state.writeNothingTo = NONE;
        *written = 0;
        return TRUE;
    }
    const BOOL done = state.real.writeFile(handle, bytes, count, written);
    // The count is used only after a write that succeeded and took something, so each entry is the
    // size of a real, non-empty write.
    if (is(handle, state.recordedWrites) && done != 0 && *written > 0) {
        state.written.push_back(*written);
    }
    return done;
}

HANDLE fakeCreateFile(const char* name) {
    ++opensMade;
    if (faults().openError != 0) {
        SetLastError(win32ErrorFor(faults().openError));
        // A failed open is INVALID_HANDLE_VALUE, not null, as with CreateFile itself.
        return INVALID_HANDLE_VALUE;
    }
    return faults().real.createFile(name);
}

int fakeClose(int descriptor) {
    Faults& state = faults();
    // Closed for real even when a failure is reported afterwards, so the fault leaks no
    // descriptor.
    const int closed = state.real.close(descriptor);
    state.closedDescriptors.push_back(descriptor);
    if (descriptor == state.failingClose) {
        errno = state.closeError;
        return -1;
    }
    return closed;
}

BOOL fakeCloseHandle(HANDLE handle) {
    Faults& state = faults();
    // Handles closed here are not added to closedDescriptors, so closes() lists only what went
    // through fakeClose.
    const BOOL closed = state.real.closeHandle(handle);
    if (is(handle, state.failingCloseHandle)) {
        SetLastError(win32ErrorFor(state.closeError));
        return FALSE;
    }
    return closed;
}

}  // namespace

InjectedFaults::InjectedFaults() {
    Faults& state = faults();
    state = Faults{};
    opensMade = 0;
    platform::SystemCalls& calls = platform::systemCalls();
    // Saved before the entries are replaced, since every fake passes calls on through this copy.
    state.real = calls;
    calls.readFile = fakeReadFile;
    calls.writeFile = fakeWriteFile;
    calls.createFile = fakeCreateFile;
    calls.close = fakeClose;
    calls.closeHandle = fakeCloseHandle;
}

InjectedFaults::~InjectedFaults() {
    // The table is restored first, because clearing the record also wipes the saved calls.
    platform::systemCalls() = faults().real;
    faults() = Faults{};
}

void InjectedFaults::failOpen(int error) { faults().openError = error; }

void InjectedFaults::failWrites(int descriptor, int error) {
    // Both values are translated once, here: failWrites(1, ENOSPC) stores the handle of standard
    // output and ERROR_DISK_FULL.
    faults().failingWrites = handleOf(descriptor);
    faults().writeError = win32ErrorFor(error);
}

void InjectedFaults::writeNothingOnce(int descriptor) {
    faults().writeNothingTo = handleOf(descriptor);
}

void InjectedFaults::failClose(int descriptor, int error) {
    // Standard streams are matched by handle, others by descriptor. failClose(1, EIO) makes
    // closing the output handle fail with ERROR_GEN_FAILURE; failClose(5, EIO) makes close(5)
    // return -1 with errno EIO. The two kinds share closeError, so a later call changes the error
    // of both.
    if (descriptor <= 2) {
        faults().failingCloseHandle = handleOf(descriptor);
    } else {
        faults().failingClose = descriptor;
    }
    faults().closeError = error;
}

void InjectedFaults::recordWrites(int descriptor) {
    faults().recordedWrites = handleOf(descriptor);
}

std::vector<std::size_t> InjectedFaults::writes() const { return faults().written; }

void InjectedFaults::recordReads() { faults().recordingReads = true; }

std::vector<std::size_t> InjectedFaults::reads() const { return faults().asked; }

std::vector<int> InjectedFaults::closes() const { return faults().closedDescriptors; }

int InjectedFaults::opens() const { return opensMade; }
