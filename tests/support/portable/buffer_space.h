#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "descriptor_buffers.h"

// Memory for one descriptor buffer of a test.
class Space {
public:
    explicit Space(std::size_t size) : bytes(size) {}
    [[nodiscard]] BufferSpace get() { return {bytes.data(), bytes.size()}; }

private:
    std::vector<char> bytes;
};

// Letters in no repeating pattern, so that a piece written twice or skipped shows.
inline std::string randomLetters(std::size_t size, std::minstd_rand& random) {
    std::string text(size, ' ');
    for (char& c : text) {
        c = static_cast<char>('a' + random() % 26);
    }
    return text;
}
