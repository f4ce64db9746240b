#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

// Pseudo-terminals from the calls POSIX names, which every system has.

// Opens a pseudo-terminal: master is the side the test types into and reads the screen from,
// slave the side the program is given. Both are closed on exec. False when one cannot be
// opened.
inline bool openPseudoTerminal(int& master, int& slave) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return false;
    }
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        close(master);
        master = -1;
        return false;
    }
    slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(master);
        master = -1;
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

// In a child between fork and exec: a session of its own, with the terminal as its
// controlling terminal. System calls only; false when one failed.
inline bool takeControllingTerminal(int slave) {
    return setsid() >= 0 && ioctl(slave, TIOCSCTTY, 0) == 0;
}

// The same, with the terminal as the child's three standard streams too.
inline bool takeTerminal(int slave) {
    if (!takeControllingTerminal(slave)) {
        return false;
    }
    for (int stream = 0; stream <= 2; ++stream) {
        if (dup2(slave, stream) < 0) {
            return false;
        }
    }
    if (slave > 2) {
        close(slave);
    }
    return true;
}
