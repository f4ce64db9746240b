#pragma once

// The table of the C library's calls that the POSIX platform makes, for tests to fake.
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace platform {

// How a descriptor is waited for. poll reports an error or a closed descriptor as such;
// select shows an error as readiness, which the next call then names, and is the one that
// waits on every kind of descriptor on macOS, whose poll does not wait on terminals.
enum class WaitCall { Poll, Select };

// The C library's calls that the POSIX platform file makes, reached through this table. The
// program leaves it as it is; a test points an entry at a fake, to make a call fail in a way
// no real file shows, and puts it back. The signatures are the C library's, open without its
// optional mode, which reading never needs, and select without its error set and timeout,
// which waiting never uses.
struct SystemCalls {
    ssize_t (*read)(int descriptor, void* bytes, std::size_t count);
    ssize_t (*write)(int descriptor, const void* bytes, std::size_t count);
    int (*poll)(pollfd* watched, nfds_t count, int timeout);
    int (*select)(int count, fd_set* reading, fd_set* writing);
    int (*open)(const char* name, int flags);
    int (*fstat)(int descriptor, struct stat* status);
    int (*close)(int descriptor);
    int (*tcgetattr)(int descriptor, termios* settings);
    // Which call waits: select on macOS, poll elsewhere. Both are built on every system.
    WaitCall waitWith;
};

// The table in use: the real calls, unless a test has changed an entry.
SystemCalls& systemCalls();

}  // namespace platform
