/*
 * Wraps std::cin reads, leaving error state in the streams' own flags.
 */
#include "console_input.h"

#include <iostream>
#include <limits>

bool readNumber(std::int32_t& number) { return static_cast<bool>(std::cin >> number); }

bool readToken(std::string& token) { return static_cast<bool>(std::cin >> token); }

bool consoleFailed() { return std::cin.bad() || std::cout.bad(); }

// A number that runs up to the end of input sets eof without fail, so it still counts.
bool consoleStopped() { return (std::cin.fail() && std::cin.eof()) || consoleFailed(); }

void recoverInput() {
    if (!std::cin.fail() || consoleFailed()) {
        return;
    }
    // Must come before ignore, which extracts nothing while failbit is set.
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}
