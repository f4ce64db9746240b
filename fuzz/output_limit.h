#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <streambuf>

// A stream buffer that discards what is written but counts it, and stops the process when
// the count passes a limit: runaway output is a fault the fuzzers must report. Given a
// failure offset, it refuses every byte from that offset on, as a full disk or a closed pipe
// would, so the stream goes bad.
class OutputLimit : public std::streambuf {
public:
    static constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();

    explicit OutputLimit(std::size_t bound, std::size_t failure = NEVER)
        : limit(bound), failAt(failure) {}

    // True once a byte was refused.
    [[nodiscard]] bool failed() const { return refused; }
    [[nodiscard]] std::size_t count() const { return written; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        return xsputn(nullptr, 1) == 1 ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override {
        const std::size_t room = written >= failAt ? 0 : failAt - written;
        const std::size_t taken = std::min(static_cast<std::size_t>(count), room);
        refused = refused || taken < static_cast<std::size_t>(count);
        add(taken);
        return static_cast<std::streamsize>(taken);
    }

private:
    void add(std::size_t count) {
        written += count;
        if (written > limit) {
            std::fprintf(stderr, "runaway output: more than %zu bytes\n", limit);
            std::abort();
        }
    }

    std::size_t limit;
    std::size_t failAt;
    std::size_t written = 0;
    bool refused = false;
};

// Stops the process with a message when a property the fuzzers check does not hold.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}
