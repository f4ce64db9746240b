#pragma once

#include <cstdint>
#include <string_view>

// The one marker of an empty field, compared exactly: "----" or "-" are ordinary values.
inline constexpr std::string_view BLANK_VALUE = "---";

// What a selection returns when no record was picked.
inline constexpr std::int32_t NO_SELECTION = -1;
