#pragma once

#include <grp.h>
#include <unistd.h>

// The user that a test run as root becomes, so that file permissions apply to it: nobody.
inline constexpr uid_t ORDINARY_USER = 65534;

// Becomes the ordinary user when running as root; does nothing otherwise. Makes only system
// calls, so that a child may call it between fork and exec. False when a call failed.
inline bool becomeOrdinaryUser() {
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setgid(ORDINARY_USER) == 0 && setuid(ORDINARY_USER) == 0;
}
