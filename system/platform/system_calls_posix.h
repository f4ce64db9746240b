#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace platform {

// The C library's calls that the POSIX platform file makes, reached through this table. The
// program leaves it as it is; a test points an entry at a fake, to make a call fail in a way
// no real file shows, and puts it back. The signatures are the C library's, open without its
// optional mode, which reading never needs.
struct SystemCalls {
    ssize_t (*read)(int descriptor, void* bytes, std::size_t count);
    ssize_t (*write)(int descriptor, const void* bytes, std::size_t count);
    int (*poll)(pollfd* watched, nfds_t count, int timeout);
    int (*open)(const char* name, int flags);
    int (*fstat)(int descriptor, struct stat* status);
    int (*close)(int descriptor);
};

// The table in use: the real calls, unless a test has changed an entry.
SystemCalls& systemCalls();

}  // namespace platform
