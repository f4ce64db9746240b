// The system calls on POSIX systems: Linux, macOS and the BSDs. Only POSIX.1-2008 calls, made
// through the table of system_calls_posix.h.
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"
#include "system_calls_posix.h"

namespace platform {

namespace {

SystemCalls calls = {
    [](int descriptor, void* bytes, std::size_t count) { return ::read(descriptor, bytes, count); },
    [](int descriptor, const void* bytes, std::size_t count) {
        return ::write(descriptor, bytes, count);
    },
    [](pollfd* watched, nfds_t count, int timeout) { return ::poll(watched, count, timeout); },
    [](int count, fd_set* reading, fd_set* writing) {
        return ::select(count, reading, writing, nullptr, nullptr);
    },
    [](const char* name, int flags) { return ::open(name, flags); },
    [](int descriptor, struct stat* status) { return ::fstat(descriptor, status); },
    [](int descriptor) { return ::close(descriptor); },
    [](int descriptor, termios* settings) { return ::tcgetattr(descriptor, settings); },
#ifdef __APPLE__
    WaitCall::Select,
#else
    WaitCall::Poll,
#endif
};

// Waits once with poll until the descriptor is ready for events, or reports why it will not
// be; gives poll's result and the events it saw.
int pollOnce(int descriptor, short events, short& seen) {
    pollfd watched{descriptor, events, 0};
    const int ready = calls.poll(&watched, 1, -1);
    seen = watched.revents;
    return ready;
}

// The same with select, which sees no events: an error shows as readiness, and the call that
// is tried next names it. The standard streams have small numbers, well inside a
// descriptor set; a number outside it cannot be waited for this way.
int selectOnce(int descriptor, short events) {
    if (descriptor >= FD_SETSIZE) {
        errno = EINVAL;
        return -1;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(descriptor, &set);
    const bool reading = (events & POLLIN) != 0;
    return calls.select(descriptor + 1, reading ? &set : nullptr, reading ? nullptr : &set);
}

// What waiting for a descriptor found.
enum class Wait {
    Ready,   // the call can be tried again
    Error,   // the descriptor reports an error, which the call names when it is tried again
    Failed,  // waiting failed, or the descriptor is not open; errno says which
};

Wait waitFor(int descriptor, short events) {
    for (;;) {
        short seen = 0;
        const int ready = calls.waitWith == WaitCall::Select ? selectOnce(descriptor, events)
                                                             : pollOnce(descriptor, events, seen);
        if (ready == -1) {
            if (errno == EINTR) {
                continue;
            }
            return Wait::Failed;
        }
        if ((seen & POLLNVAL) != 0) {
            errno = EBADF;
            return Wait::Failed;
        }
        return (seen & POLLERR) != 0 ? Wait::Error : Wait::Ready;
    }
}

// Waits, where that is needed, until a read or write that failed with errno set may be tried
// again, and says whether it may: an interrupted call is tried again at once, one that would
// have had to wait once the wait is over. After the descriptor reported an error, the call
// gets one more try, in which it names the error; a call that would still have to wait then
// is an I/O error, not a reason to wait for ever. A wait that ends without an error when the
// call still cannot go on is simply waited again.
class Retry {
public:
    Retry(int target, short wanted) : descriptor(target), events(wanted) {}

    bool awaitRetry() {
        if (errno == EINTR) {
            return true;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        if (errorReported) {
            errno = EIO;
            return false;
        }
        switch (waitFor(descriptor, events)) {
            case Wait::Ready:
                return true;
            case Wait::Error:
                errorReported = true;
                return true;
            case Wait::Failed:
                return false;
        }
        return false;
    }

private:
    int descriptor;
    short events;
    bool errorReported = false;
};

// What a read that gave no bytes means.
enum class EmptyRead {
    EndOfInput,  // a file's or a pipe's end, or the end-of-input key typed at a terminal
    HungUp,      // a terminal that hung up: a failure, not the user's end of input
    Pause,       // a terminal that reads without lines and gave up waiting: wait and read again
};

// A terminal gives no bytes at its end-of-input key, but also once it has hung up (a logout
// at its console, a serial line's carrier lost), which it reports as POLLHUP; and, in
// non-canonical mode with VMIN 0, whenever the user pauses, since that mode has no
// end-of-input key. Anything other than a character device ends where it gives no bytes.
EmptyRead meaningOfEmptyRead(int descriptor) {
    struct stat status {};
    if (calls.fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return EmptyRead::EndOfInput;
    }
    pollfd watched{descriptor, POLLIN, 0};
    if (calls.poll(&watched, 1, 0) > 0 && (watched.revents & POLLHUP) != 0) {
        return EmptyRead::HungUp;
    }
    termios settings{};
    if (calls.tcgetattr(descriptor, &settings) != 0) {
        return EmptyRead::EndOfInput;
    }
    if ((settings.c_lflag & ICANON) == 0 && settings.c_cc[VMIN] == 0) {
        return EmptyRead::Pause;
    }
    return EmptyRead::EndOfInput;
}

// Nothing to read: missing, not this user's to read, or no file at that name at all (a
// symbolic link that loops, runs through a file or names a path too long), as the shell's
// test -e sees it. Failures of the system itself (no descriptor left, an I/O error, no
// memory) are not among them.
bool nothingToRead(int error) {
    return error == ENOENT || error == EACCES || error == EPERM || error == ELOOP ||
           error == ENOTDIR || error == ENAMETOOLONG;
}

}  // namespace

SystemCalls& systemCalls() { return calls; }

std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count) {
    Retry retry(descriptor, POLLIN);
    for (;;) {
        const ssize_t got = calls.read(descriptor, bytes, count);
        if (got > 0) {
            return got;
        }
        if (got < 0) {
            if (!retry.awaitRetry()) {
                return -1;
            }
            continue;
        }
        switch (meaningOfEmptyRead(descriptor)) {
            case EmptyRead::EndOfInput:
                return 0;
            case EmptyRead::HungUp:
                errno = EIO;
                return -1;
            case EmptyRead::Pause:
                // As a read that would block: waited for, then tried again.
                errno = EAGAIN;
                if (!retry.awaitRetry()) {
                    return -1;
                }
                break;
        }
    }
}

bool writeAll(int descriptor, const char* bytes, std::size_t count) {
    Retry retry(descriptor, POLLOUT);
    while (count > 0) {
        const ssize_t written = calls.write(descriptor, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            errno = EIO;
            return false;
        } else if (!retry.awaitRetry()) {
            return false;
        }
    }
    return true;
}

OpenedFile openForReading(const char* name) {
    int descriptor = -1;
    do {
        descriptor = calls.open(name, O_RDONLY | O_CLOEXEC);
    } while (descriptor == -1 && errno == EINTR);
    if (descriptor == -1) {
        return {-1, nothingToRead(errno) ? 0 : errno};
    }
    struct stat status {};
    if (calls.fstat(descriptor, &status) == -1) {
        const int failure = errno;
        calls.close(descriptor);
        return {-1, failure};
    }
    if (S_ISDIR(status.st_mode)) {
        calls.close(descriptor);
        return {-1, 0};
    }
    return {descriptor, 0};
}

void closeFile(int descriptor) { calls.close(descriptor); }

bool closeAfterWriting(int descriptor) {
    // An interrupted close has still closed the descriptor on Linux, and trying again could
    // close another one: the data had reached the system before, which is what counts.
    return calls.close(descriptor) == 0 || errno == EINTR;
}

}  // namespace platform
