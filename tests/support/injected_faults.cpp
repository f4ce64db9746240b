/*
 * Keeps one record of the faults a test has asked for, which the replacements of open, fstat and
 * write consult on each call. An InjectedFaults object holds no state itself: its methods set or
 * copy fields of that shared record, its constructor starts it afresh and its destructor clears
 * it. A replacement either returns a made-up result with errno set or forwards to the system's
 * call.
 */
#include "injected_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>

// The names are the linker's: --wrap=NAME sends the program's calls of NAME to __wrap_NAME,
// and __real_NAME reaches the system's.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_fstat(int descriptor, struct stat* status);
ssize_t __real_write(int descriptor, const void* bytes, std::size_t count);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace {

struct Faults {
    bool active = false;
    // Zero means no failure is asked for, as no errno value is zero.
    int openError = 0;
    int fstatError = 0;
    // No open descriptor is -1, so it stands for none chosen.
    int writeNothingTo = -1;
    int recordedDescriptor = -1;
    std::vector<std::size_t> recorded;
};

Faults& faults() {
    // Built on first use, so a wrapped call made during static initialisation already finds it.
    static Faults state;
    return state;
}

}  // namespace

InjectedFaults::InjectedFaults() {
    faults() = Faults{};
    faults().active = true;
}

InjectedFaults::~InjectedFaults() { faults() = Faults{}; }

void InjectedFaults::failOpen(int error) { faults().openError = error; }

void InjectedFaults::failFstat(int error) { faults().fstatError = error; }

void InjectedFaults::writeNothingOnce(int descriptor) { faults().writeNothingTo = descriptor; }

void InjectedFaults::recordWrites(int descriptor) { faults().recordedDescriptor = descriptor; }

std::vector<std::size_t> InjectedFaults::writes() const { return faults().recorded; }

// The replacements the linker puts in place of the system's calls.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" {

int __wrap_open(const char* path, int flags, ...) {  // NOLINT(cert-dcl50-cpp): open's own form
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        // The caller passes a mode only with O_CREAT; reading one otherwise is undefined. A
        // narrower mode_t arrives promoted to int.
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (faults().active && faults().openError != 0) {
        errno = faults().openError;
        return -1;
    }
    return __real_open(path, flags, mode);
}

int __wrap_fstat(int descriptor, struct stat* status) {
    if (faults().active && faults().fstatError != 0) {
        errno = faults().fstatError;
        return -1;
    }
    return __real_fstat(descriptor, status);
}

ssize_t __wrap_write(int descriptor, const void* bytes, std::size_t count) {
    Faults& state = faults();
    if (state.active && descriptor == state.writeNothingTo) {
        // Disarmed before returning, so a retry of the same write reaches the system.
        state.writeNothingTo = -1;
        errno = ENOTTY;
        return 0;
    }
    const ssize_t written = __real_write(descriptor, bytes, count);
    // Records the bytes taken, not those asked for: 1000 of 4096 adds 1000. A failure's -1 would
    // turn into a huge size.
    if (state.active && descriptor == state.recordedDescriptor && written > 0) {
        state.recorded.push_back(static_cast<std::size_t>(written));
    }
    return written;
}
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
