// Runs a whole session in-process: the bytes before the first "\n==input==\n" are the
// contacts file, the bytes after it are what the user types (all of it when the marker is
// missing). The typed part may end in "\n==fail==" and two decimal offsets: where reading
// standard input fails with an error, and where writing standard output fails. The run must
// end, stay within the output bound, never read again after a failure, report the failure,
// and leave a consistent list.
#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "console.h"
#include "contact_list.h"
#include "loader.h"
#include "output_limit.h"
#include "stream_redirect.h"

namespace {

constexpr std::string_view INPUT_MARKER = "\n==input==\n";
constexpr std::string_view FAIL_MARKER = "\n==fail==";

// What a run after a failure may still write: the kept-value line of a confirmation cut
// short, and the line end at the end of the run.
constexpr std::size_t WRITTEN_AFTER_FAILURE = 64;

// Standard input as the fuzzer types it, failing at a chosen offset the way the program's
// descriptor reader reports a read error: the stream goes bad and the input ends. Like that
// reader it gives nothing once the output has failed. Asking for input after either is a
// fault: the run must end instead.
class TypedInput : public std::streambuf {
public:
    TypedInput(std::string_view text, std::size_t errorAt, std::ios& reading,
               const OutputLimit& prompts)
        : typed(text), failAt(errorAt), stream(reading), output(prompts) {}

    [[nodiscard]] bool failed() const { return failure; }
    // Output written when the failure (or refusal after the output's failure) happened.
    [[nodiscard]] std::size_t writtenAtFailure() const { return failureOutput; }

protected:
    int_type underflow() override {
        if (gptr() != egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        require(!stopped, "no read after a read or write failure");
        if (output.failed()) {
            stop();
            return traits_type::eof();
        }
        const std::size_t end = std::min(typed.size(), failAt);
        if (handedOut == end) {
            if (end == failAt) {
                failure = true;
                stream.setstate(std::ios::badbit);
                stop();
            }
            return traits_type::eof();
        }
        // Hand out the rest up to the failure point.
        char* begin = typed.data() + handedOut;
        setg(begin, begin, begin + (end - handedOut));
        handedOut = end;
        return traits_type::to_int_type(*gptr());
    }

private:
    void stop() {
        stopped = true;
        failureOutput = output.count();
    }

    std::string typed;
    std::size_t failAt;
    std::ios& stream;
    const OutputLimit& output;
    std::size_t handedOut = 0;
    bool failure = false;
    bool stopped = false;
    std::size_t failureOutput = 0;
};

// Reads a decimal offset; NEVER when there are no digits or the number does not fit.
std::size_t offsetFrom(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return OutputLimit::NEVER;
    }
    std::size_t value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        if (value > (OutputLimit::NEVER - 9) / 10) {
            return OutputLimit::NEVER;
        }
        value = value * 10 + static_cast<std::size_t>(text.front() - '0');
        text.remove_prefix(1);
    }
    return value;
}

void requireConsistent(const ContactList& list) {
    const auto forward = std::distance(list.begin(), list.end());
    std::ptrdiff_t backward = 0;
    for (auto it = list.end(); it != list.begin(); --it) {
        ++backward;
    }
    require(forward == list.getCount(), "count equals the records reachable forward");
    require(backward == list.getCount(), "count equals the records reachable backward");
    for (const Person* person : list) {
        require(person != nullptr, "every node holds a record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find(INPUT_MARKER);
    const std::string_view file = split == std::string_view::npos ? "" : bytes.substr(0, split);
    std::string_view typed =
        split == std::string_view::npos ? bytes : bytes.substr(split + INPUT_MARKER.size());
    std::size_t inputFailAt = OutputLimit::NEVER;
    std::size_t outputFailAt = OutputLimit::NEVER;
    if (const std::size_t failures = typed.find(FAIL_MARKER); failures != std::string_view::npos) {
        std::string_view offsets = typed.substr(failures + FAIL_MARKER.size());
        typed = typed.substr(0, failures);
        inputFailAt = offsetFrom(offsets);
        outputFailAt = offsetFrom(offsets);
    }

    // Every pass of the loop consumes typed input, and no single action writes more than
    // the menu, a confirmation and the whole list.
    const std::size_t limit = (typed.size() + 1) * (1000 + 4 * (file.size() + typed.size()));
    std::istringstream fileStream{std::string(file)};
    OutputLimit output(limit, outputFailAt);
    TypedInput input(typed, inputFailAt, std::cin, output);

    ContactList list;
    {
        const StreamRedirect redirect(&input, &output);
        // The file is in memory and cannot fail; when the output fails during loading, the
        // menu still starts and must stop at its first read.
        (void)loadContacts(list, fileStream);
        runMenu(list);
        const bool failed = input.failed() || output.failed();
        require(consoleFailed() == failed, "a failed read or write, and only that, is reported");
        if (input.failed()) {
            require(output.count() - input.writtenAtFailure() <= WRITTEN_AFTER_FAILURE,
                    "nothing more is asked after a read error");
        }
    }
    requireConsistent(list);
    releaseContacts(list);
    require(list.getCount() == 0 && list.begin() == list.end(), "released list is empty");
    return 0;
}
