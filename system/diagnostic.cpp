#include "diagnostic.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>

#include "platform.h"

void reportFailure(std::string_view what, int error) {
    std::cout.flush();
    // Gathered in a small buffer on the stack and written in as few writes as it takes: this
    // runs when memory is gone, where neither the heap nor a stack that has to grow much can
    // be counted on.
    std::array<char, 512> line{};
    std::size_t length = 0;
    const auto put = [&line, &length](std::string_view text) {
        while (!text.empty()) {
            if (length == line.size()) {
                (void)platform::writeAll(platform::STANDARD_ERROR, line.data(), length);
                length = 0;
            }
            const std::size_t count = std::min(text.size(), line.size() - length);
            std::memcpy(line.data() + length, text.data(), count);
            length += count;
            text.remove_prefix(count);
        }
    };
    // A diagnostic that cannot be written has nowhere else to go: its writes are not checked.
    put("addressbook: ");
    put(what);
    if (error != 0) {
        put(": ");
        put(std::strerror(error));
    }
    put("\n");
    (void)platform::writeAll(platform::STANDARD_ERROR, line.data(), length);
}
