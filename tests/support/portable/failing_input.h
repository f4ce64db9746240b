#pragma once

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <utility>

#include "failing_output.h"

// Standard input as a test or a fuzzer types it: a stream buffer over a text that meets a read
// error at a chosen offset (or never), reported the way the program's descriptor reader
// reports one: the stream it serves goes bad and its input ends there. The bytes before the
// offset are read normally. Given the output that shows its prompts, it gives nothing once
// that output has failed, as the program's reader does. A sound run asks for nothing more
// once it stopped either way, and the buffer counts what is asked.
class FailingInput : public std::streambuf {
public:
    FailingInput(std::string text, std::size_t errorAt, std::ios& reading,
                 const FailingOutput* prompter = nullptr)
        : bytes(std::move(text)),
          failAt(errorAt < bytes.size() ? errorAt : bytes.size()),
          errorInside(errorAt <= bytes.size()),
          stream(reading),
          prompts(prompter) {}

    // True once the read error was met.
    [[nodiscard]] bool failed() const { return failure; }
    // How many reads were asked for after the read error or the failure of the output.
    [[nodiscard]] std::size_t readsAfterStop() const { return asked; }
    // How much of the output had been taken when the input stopped, if it has.
    [[nodiscard]] std::size_t writtenAtStop() const { return outputAtStop; }

protected:
    int_type underflow() override {
        if (stopped) {
            ++asked;
            return traits_type::eof();
        }
        if (prompts != nullptr && prompts->failed()) {
            stop();
            return traits_type::eof();
        }
        if (gptr() == nullptr) {
            setg(bytes.data(), bytes.data(), bytes.data() + failAt);
        }
        if (gptr() == egptr()) {
            if (errorInside) {
                failure = true;
                stream.setstate(std::ios::badbit);
                stop();
            }
            return traits_type::eof();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    void stop() {
        stopped = true;
        outputAtStop = prompts != nullptr ? prompts->count() : 0;
    }

    std::string bytes;
    std::size_t failAt;
    bool errorInside;  // false: the text ends without an error
    std::ios& stream;
    const FailingOutput* prompts;
    bool failure = false;
    bool stopped = false;
    std::size_t asked = 0;
    std::size_t outputAtStop = 0;
};
