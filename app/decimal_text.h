#pragma once

// Numbers as the dialogue shows them: menu choices, positions and the count of records.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The decimal digits of a number, made without the streams' number formatting: that goes through
// the C library's printf in some standard libraries (libc++), and musl's printf takes several
// kilobytes of stack, more than a program on a 16 KiB stack can spare.
class DecimalText {
public:
    explicit DecimalText(std::int32_t value) {
        length = static_cast<std::size_t>(
            std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr - digits.data());
    }

    [[nodiscard]] std::string_view view() const { return {digits.data(), length}; }

private:
    std::array<char, 12> digits{};  // a sign and ten digits
    std::size_t length = 0;
};
