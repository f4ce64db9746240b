// The system calls on POSIX systems: Linux, macOS and the BSDs. Only POSIX.1-2008 calls.
#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Waits until the descriptor is ready for events, retrying when interrupted; false, with
// errno set, when waiting itself failed.
bool waitFor(int descriptor, short events) {
    pollfd watched{descriptor, events, 0};
    for (;;) {
        if (poll(&watched, 1, -1) != -1) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// True when the call failed only because it would have had to wait, or was interrupted.
bool worthRetrying(int descriptor, short events) {
    if (errno == EINTR) {
        return true;
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(descriptor, events);
}

}  // namespace

std::ptrdiff_t readSome(int descriptor, char* bytes, std::size_t count) {
    for (;;) {
        const ssize_t got = read(descriptor, bytes, count);
        if (got >= 0 || !worthRetrying(descriptor, POLLIN)) {
            return got;
        }
    }
}

bool writeAll(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            errno = EIO;
            return false;
        } else if (!worthRetrying(descriptor, POLLOUT)) {
            return false;
        }
    }
    return true;
}

int openForReading(const char* name, int& failure) {
    int descriptor = -1;
    do {
        descriptor = open(name, O_RDONLY | O_CLOEXEC);
    } while (descriptor == -1 && errno == EINTR);
    if (descriptor == -1) {
        if (errno != ENOENT && errno != EACCES && errno != EPERM) {
            failure = errno;
        }
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) == -1) {
        failure = errno;
    }
    if (failure != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

void closeFile(int descriptor) { close(descriptor); }

}  // namespace platform
