#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the process with a message when a property the fuzzers check does not hold.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}
