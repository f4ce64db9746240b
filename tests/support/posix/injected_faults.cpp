/*
 * Stands between the platform layer and the system: while an InjectedFaults object lives, entries
 * of the platform's table of calls point at fakes. The object's methods only set or read fields of
 * one shared record; each fake consults that record, then fails, answers by itself, or passes the
 * call to the real function saved at construction. Faults are set after construction, which clears
 * the record, and results are read before destruction, which clears it again. Only one object may
 * live at a time: a second would save the fakes as the real calls, and they would call themselves
 * without end.
 */
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "injected_faults.h"
#include "system_calls_posix.h"

namespace {

// An error of 0 means that no such failure is set, and -1 stands for no descriptor, so a fresh
// record lets the calls through.
struct Faults {
    platform::SystemCalls real{};
    int openError = 0;
    int fstatError = 0;
    int failingWrites = -1;
    int writeError = 0;
    int writeNothingTo = -1;
    int failingClose = -1;
    int closeError = 0;
    int recordedWrites = -1;
    std::vector<std::size_t> written;
    bool recordingReads = false;
    std::vector<std::size_t> asked;
    std::vector<int> closedDescriptors;
    short waitEvents = 0;
    int interruptedWaits = 0;
    int waitError = 0;
    std::size_t waitsMade = 0;
    // The error that select showed as readiness, named by the next read or write, as a real
    // descriptor names it.
    int shownError = 0;
};

// Counted apart from the faults, so that another thread may read it while the opens go on.
std::atomic<int> opensMade{0};

// The fakes are plain function pointers and carry no state of their own, so they reach the record
// through this one function-local object.
Faults& faults() {
    static Faults state;
    return state;
}

// The error that a wait showed as readiness, once, if there is one.
bool namesShownError() {
    Faults& state = faults();
    if (state.shownError == 0) {
        return false;
    }
    errno = state.shownError;
    state.shownError = 0;
    return true;
}

ssize_t fakeRead(int descriptor, void* bytes, std::size_t count) {
    Faults& state = faults();
    // Recorded before any failure, so a read that fails counts too; the size is what the caller
    // asked for, not what it got.
    if (state.recordingReads) {
        state.asked.push_back(count);
    }
    if (namesShownError()) {
        return -1;
    }
    return state.real.read(descriptor, bytes, count);
}

ssize_t fakeWrite(int descriptor, const void* bytes, std::size_t count) {
    Faults& state = faults();
    if (namesShownError()) {
        return -1;
    }
    // This fault lasts until it is changed and is tested first: on the same descriptor it hides a
    // write that would give nothing.
    if (descriptor == state.failingWrites) {
        errno = state.writeError;
        return -1;
    }
    if (descriptor == state.writeNothingTo) {
        // Cleared before returning, so the next write to this descriptor goes to the system.
        state.writeNothingTo = -1;
        // A value that has nothing to do with writing, so that nothing may rely on it.
        errno = ENOTTY;
        return 0;
    }
    const ssize_t written = state.real.write(descriptor, bytes, count);
    // Records what the system took, not what was offered: a write of 8 bytes that takes 3 adds 3,
    // and a failed one adds nothing.
    if (descriptor == state.recordedWrites && written > 0) {
        state.written.push_back(static_cast<std::size_t>(written));
    }
    return written;
}

// Whether a wait fails by the fault instead of going to the system: with the chosen errno,
// or interrupted.
bool failsWait() {
    Faults& state = faults();
    ++state.waitsMade;
    // A lasting error comes before the interruptions and uses none of them up. With
    // interruptWaits(3) alone, waits one to three give EINTR, the fourth goes on, and waitsMade is
    // then 4.
    if (state.waitError != 0) {
        errno = state.waitError;
        return true;
    }
    if (state.interruptedWaits == 0) {
        return false;
    }
    --state.interruptedWaits;
    errno = EINTR;
    return true;
}

int fakePoll(pollfd* watched, nfds_t count, int timeout) {
    Faults& state = faults();
    // Asked before the timeout is looked at, so a poll with timeout 0 is counted as well and can
    // use up an interruption.
    if (failsWait()) {
        return -1;
    }
    // A poll that does not wait still gets the system's true answer; the chosen events answer only
    // one that would wait.
    if (state.waitEvents == 0 || timeout == 0) {
        return state.real.poll(watched, count, timeout);
    }
    for (nfds_t i = 0; i < count; ++i) {
        watched[i].revents = state.waitEvents;
    }
    return static_cast<int>(count);
}

// select sees a descriptor that is not open as a failure, and any other event as readiness.
int fakeSelect(int count, fd_set* reading, fd_set* writing) {
    Faults& state = faults();
    if (failsWait()) {
        return -1;
    }
    // The sets are left as the caller filled them, so its descriptors still read as ready. POLLERR
    // with POLLHUP stores EIO and returns 1, and the next read or write then fails with EIO;
    // POLLIN alone just returns 1.
    if (state.waitEvents == 0) {
        return state.real.select(count, reading, writing);
    }
    if ((state.waitEvents & POLLNVAL) != 0) {
        errno = EBADF;
        return -1;
    }
    if ((state.waitEvents & POLLERR) != 0) {
        state.shownError = EIO;
    }
    return 1;
}

int fakeOpen(const char* name, int flags) {
    ++opensMade;
    if (faults().openError != 0) {
        errno = faults().openError;
        return -1;
    }
    return faults().real.open(name, flags);
}

int fakeFstat(int descriptor, struct stat* status) {
    if (faults().fstatError != 0) {
        errno = faults().fstatError;
        return -1;
    }
    return faults().real.fstat(descriptor, status);
}

int fakeClose(int descriptor) {
    Faults& state = faults();
    // The real close comes first, so a close reported as failed still releases the descriptor.
    const int closed = state.real.close(descriptor);
    state.closedDescriptors.push_back(descriptor);
    if (descriptor == state.failingClose) {
        errno = state.closeError;
        return -1;
    }
    return closed;
}

}  // namespace

InjectedFaults::InjectedFaults() {
    Faults& state = faults();
    state = Faults{};
    opensMade = 0;
    platform::SystemCalls& calls = platform::systemCalls();
    // The real calls must be saved before the entries below are replaced, or the fakes would have
    // nothing to pass calls on to.
    state.real = calls;
    calls.read = fakeRead;
    calls.write = fakeWrite;
    calls.poll = fakePoll;
    calls.select = fakeSelect;
    calls.open = fakeOpen;
    calls.fstat = fakeFstat;
    calls.close = fakeClose;
}

InjectedFaults::~InjectedFaults() {
    // Restores the whole table, including a waitWith that waitWithSelect changed. This must come
    // before the record is cleared, since the saved calls live in it.
    platform::systemCalls() = faults().real;
    faults() = Faults{};
}

void InjectedFaults::failOpen(int error) { faults().openError = error; }

void InjectedFaults::failWrites(int descriptor, int error) {
    faults().failingWrites = descriptor;
    faults().writeError = error;
}

void InjectedFaults::writeNothingOnce(int descriptor) { faults().writeNothingTo = descriptor; }

void InjectedFaults::failClose(int descriptor, int error) {
    faults().failingClose = descriptor;
    faults().closeError = error;
}

void InjectedFaults::recordWrites(int descriptor) { faults().recordedWrites = descriptor; }

std::vector<std::size_t> InjectedFaults::writes() const { return faults().written; }

void InjectedFaults::recordReads() { faults().recordingReads = true; }

std::vector<std::size_t> InjectedFaults::reads() const { return faults().asked; }

std::vector<int> InjectedFaults::closes() const { return faults().closedDescriptors; }

int InjectedFaults::opens() const { return opensMade; }

void InjectedFaults::failFstat(int error) { faults().fstatError = error; }

void InjectedFaults::answerWaits(short events) { faults().waitEvents = events; }

void InjectedFaults::interruptWaits(int count) { faults().interruptedWaits = count; }

void InjectedFaults::failWaits(int error) { faults().waitError = error; }

std::size_t InjectedFaults::waits() const { return faults().waitsMade; }

void InjectedFaults::waitWithSelect(bool select) {
    platform::systemCalls().waitWith =
        select ? platform::WaitCall::Select : platform::WaitCall::Poll;
}
