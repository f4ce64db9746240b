#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

// A stream buffer that keeps what is written to it until a chosen number of bytes, and fails
// every write after that, as a full disk or a closed pipe makes standard output fail.
class FailingOutput : public std::streambuf {
public:
    explicit FailingOutput(std::size_t room) : left(room) {}

    [[nodiscard]] const std::string& written() const { return kept; }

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
        const std::size_t taken = wanted < left ? wanted : left;
        kept.append(text, taken);
        left -= taken;
        return static_cast<std::streamsize>(taken);
    }

private:
    std::size_t left;
    std::string kept;
};
