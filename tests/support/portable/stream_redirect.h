#pragma once

#include <iostream>

// Points std::cin and std::cout at the given buffers until destroyed. The streams' error
// state is cleared on the way in and out, since it lives on the stream objects, not on
// their buffers.
class StreamRedirect {
public:
    StreamRedirect(std::streambuf* in, std::streambuf* out)
        : oldIn(std::cin.rdbuf(in)), oldOut(std::cout.rdbuf(out)) {
        std::cin.clear();
    }
    ~StreamRedirect() {
        std::cin.rdbuf(oldIn);
        std::cout.rdbuf(oldOut);
        std::cin.clear();
    }
    StreamRedirect(const StreamRedirect&) = delete;
    StreamRedirect& operator=(const StreamRedirect&) = delete;

private:
    std::streambuf* oldIn;
    std::streambuf* oldOut;
};
