#pragma once

#include <iostream>
#include <sstream>
#include <string>

// For the lifetime of the object, std::cin reads the given text and std::cout writes into a
// string. The streams' error state is cleared on the way in and out, since it lives on the
// stream objects, not on their buffers.
class ConsoleCapture {
public:
    explicit ConsoleCapture(const std::string& typed = "")
        : input(typed), oldIn(std::cin.rdbuf(input.rdbuf())), oldOut(std::cout.rdbuf(output.rdbuf())) {
        std::cin.clear();
    }
    ~ConsoleCapture() {
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        std::cin.clear();
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    ConsoleCapture(ConsoleCapture&&) = delete;
    ConsoleCapture& operator=(ConsoleCapture&&) = delete;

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
    std::streambuf* oldIn;
    std::streambuf* oldOut;
};
