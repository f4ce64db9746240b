#pragma once

#include <sstream>
#include <string>

#include "stream_redirect.h"

// For the lifetime of the object, std::cin reads the given text and std::cout writes into a
// string.
class DialogueCapture {
public:
    explicit DialogueCapture(const std::string& typed = "")
        : input(typed), redirect(input.rdbuf(), output.rdbuf()) {}

    [[nodiscard]] std::string written() const { return output.str(); }
    // What is left of the typed text, unread.
    [[nodiscard]] std::string unread() const {
        const std::string all = input.str();
        const auto position = input.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        return position < 0 ? std::string() : all.substr(static_cast<std::size_t>(position));
    }

private:
    std::istringstream input;
    std::ostringstream output;
    StreamRedirect redirect;
};
