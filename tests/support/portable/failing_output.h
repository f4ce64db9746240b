#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <streambuf>
#include <string>

// Standard output as a test or a fuzzer takes it: a stream buffer that takes what is written
// to it until a chosen number of bytes, and fails every write after that, as a full disk or a
// closed pipe makes standard output fail. It keeps what it took, unless it is told to count
// it only, as a fuzzer does, and then it stops the process past a bound: output without end
// is a fault the fuzzer must report.
class FailingOutput : public std::streambuf {
public:
    static constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();

    explicit FailingOutput(std::size_t room = NEVER) : left(room) {}

    // Counts what is taken without keeping it; more than bound bytes stop the process.
    void countOnly(std::size_t bound) {
        keeping = false;
        limit = bound;
    }

    [[nodiscard]] const std::string& written() const { return kept; }
    // How many bytes were taken.
    [[nodiscard]] std::size_t count() const { return taken; }
    // True once a byte was refused.
    [[nodiscard]] bool failed() const { return refused; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const auto wanted = static_cast<std::size_t>(count);
        const std::size_t accepted = wanted < left ? wanted : left;
        refused = refused || accepted < wanted;
        left -= accepted;
        taken += accepted;
        if (keeping) {
            kept.append(text, accepted);
        } else if (taken > limit) {
            std::fprintf(stderr, "runaway output: more than %zu bytes\n", limit);
            std::abort();
        }
        return static_cast<std::streamsize>(accepted);
    }

private:
    std::size_t left;
    std::size_t taken = 0;
    bool refused = false;
    bool keeping = true;
    std::size_t limit = NEVER;
    std::string kept;
};
