// The system calls on POSIX systems: Linux, macOS and the BSDs. Only POSIX.1-2008 calls, made
// through the table of system_calls_posix.h.
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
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
    [](const char* name, int flags) { return ::open(name, flags); },
    [](int descriptor, struct stat* status) { return ::fstat(descriptor, status); },
    [](int descriptor) { return ::close(descriptor); },
};

// Waits once until the descriptor is ready for events, or reports why it will not be; gives
// poll's result and the events it saw.
#ifdef __APPLE__
// macOS's poll does not wait on terminals; select waits on every kind of descriptor, and
// shows an error on one as readiness, which the next call then names. The standard streams
// and the contact file have small numbers, well inside a descriptor set.
int waitOnce(int descriptor, short events, short& seen) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(descriptor, &set);
    const bool reading = (events & POLLIN) != 0;
    const int ready = select(descriptor + 1, reading ? &set : nullptr, reading ? nullptr : &set,
                             nullptr, nullptr);
    seen = ready > 0 ? events : 0;
    return ready;
}
#else
int waitOnce(int descriptor, short events, short& seen) {
    pollfd watched{descriptor, events, 0};
    const int ready = calls.poll(&watched, 1, -1);
    seen = watched.revents;
    return ready;
}
#endif

// What waiting for a descriptor found.
enum class Wait {
    Ready,   // the call can be tried again
    Error,   // the descriptor reports an error, which the call names when it is tried again
    Failed,  // waiting failed, or the descriptor is not open; errno says which
};

Wait waitFor(int descriptor, short events) {
    for (;;) {
        short seen = 0;
        if (waitOnce(descriptor, events, seen) == -1) {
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

// Decides whether a read or write that failed, with errno set, is tried again: when it was
// interrupted, and when it would have had to wait, once the wait is over. After the descriptor
// reported an error, the call gets one more try, in which it names the error; a call that
// would still have to wait then is an I/O error, not a reason to wait for ever. A wait that
// ends without an error when the call still cannot go on is simply waited again.
class Retry {
public:
    Retry(int target, short wanted) : descriptor(target), events(wanted) {}

    bool worthIt() {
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

bool nothingToRead(int error) { return error == ENOENT || error == EACCES || error == EPERM; }

}  // namespace

SystemCalls& systemCalls() { return calls; }

std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count) {
    Retry retry(descriptor, POLLIN);
    for (;;) {
        const ssize_t got = calls.read(descriptor, bytes, count);
        if (got >= 0 || !retry.worthIt()) {
            return got;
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
        } else if (!retry.worthIt()) {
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

bool closeOutput(int descriptor) {
    // An interrupted close has still closed the descriptor on Linux, and trying again could
    // close another one: the data had reached the system before, which is what counts.
    return calls.close(descriptor) == 0 || errno == EINTR;
}

}  // namespace platform
