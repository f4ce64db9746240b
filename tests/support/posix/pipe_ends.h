#pragma once

#include <fcntl.h>
#include <unistd.h>

// A pipe whose ends are closed on exec, the way POSIX.1-2008 makes one (pipe2 is not
// everywhere): ends[0] reads, ends[1] writes. False when it could not be made.
inline bool makePipe(int (&ends)[2]) {
    if (pipe(ends) != 0) {
        return false;
    }
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// Makes reads or writes on the descriptor return at once instead of waiting.
inline void setNonBlocking(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}
