#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <streambuf>

// A stream buffer that discards what is written but counts it, and stops the process when
// the count passes a limit: runaway output is a fault the fuzzers must report.
class OutputLimit : public std::streambuf {
public:
    explicit OutputLimit(std::size_t limit) : limit(limit) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            add(1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override {
        add(static_cast<std::size_t>(count));
        return count;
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
    std::size_t written = 0;
};

// Stops the process with a message when a property the fuzzers check does not hold.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}
