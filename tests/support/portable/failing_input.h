#pragma once

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

// A stream buffer over a text that meets a read error at a chosen offset, reported the way
// the program's descriptor reader reports one: the stream it serves goes bad and its input
// ends there. The bytes before the offset are read normally.
class FailingInput : public std::streambuf {
public:
    FailingInput(std::string text, std::size_t errorAt, std::ios& reading)
        : bytes(std::move(text)),
          failAt(errorAt < bytes.size() ? errorAt : bytes.size()),
          stream(reading) {}

protected:
    int_type underflow() override {
        if (gptr() == nullptr) {
            setg(bytes.data(), bytes.data(), bytes.data() + failAt);
        }
        if (gptr() == egptr()) {
            stream.setstate(std::ios::badbit);
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string bytes;
    std::size_t failAt;
    std::ios& stream;
};
