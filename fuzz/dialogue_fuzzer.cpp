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

#include "contact_book.h"
#include "contact_list.h"
#include "dialogue.h"
#include "failing_input.h"
#include "failing_output.h"
#include "loader.h"
#include "require.h"
#include "seams.h"
#include "stream_redirect.h"

namespace {

constexpr std::string_view INPUT_MARKER = "\n==input==\n";
constexpr std::string_view FAIL_MARKER = "\n==fail==";

// What a run after a failure may still write: the kept-value line of a confirmation cut
// short, and the line end at the end of the run.
constexpr std::size_t WRITTEN_AFTER_FAILURE = 64;

// Reads a decimal offset; NEVER when there are no digits or the number does not fit.
std::size_t offsetFrom(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return FailingOutput::NEVER;
    }
    std::size_t value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        if (value > (FailingOutput::NEVER - 9) / 10) {
            return FailingOutput::NEVER;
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
    std::size_t inputFailAt = FailingOutput::NEVER;
    std::size_t outputFailAt = FailingOutput::NEVER;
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
    FailingOutput output(outputFailAt);
    output.countOnly(limit);
    FailingInput input(std::string(typed), inputFailAt, std::cin, &output);

    ContactBook book;
    const ContactList& list = book.list();
    {
        const StreamRedirect redirect(&input, &output);
        // The file is in memory and cannot fail; when the output fails during loading, the
        // menu still starts and must stop at its first read.
        (void)loadContactsFrom(book, fileStream);
        runMenu(book);
        const bool failed = input.failed() || output.failed();
        require((dialogueStop() == Stop::Failure) == failed,
                "a failed read or write, and only that, is reported");
        require(input.readsAfterStop() == 0, "no read after a read or write failure");
        if (input.failed()) {
            require(output.count() - input.writtenAtStop() <= WRITTEN_AFTER_FAILURE,
                    "nothing more is asked after a read error");
        }
    }
    requireConsistent(list);
    book.clear();
    require(list.getCount() == 0 && list.begin() == list.end(), "a cleared book's list is empty");
    return 0;
}
