// Runs a whole session in-process: the bytes before the first "\n==input==\n" are the
// contacts file, the bytes after it are what the user types (all of it when the marker is
// missing). The run must end, stay within the output bound and leave a consistent list.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"
#include "contact_list.h"
#include "loader.h"
#include "output_limit.h"
#include "stream_redirect.h"

namespace {

constexpr std::string_view MARKER = "\n==input==\n";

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
    const std::size_t split = bytes.find(MARKER);
    const std::string_view file = split == std::string_view::npos ? "" : bytes.substr(0, split);
    const std::string_view typed =
        split == std::string_view::npos ? bytes : bytes.substr(split + MARKER.size());

    // Every pass of the loop consumes typed input, and no single action writes more than
    // the menu, a confirmation and the whole list.
    const std::size_t limit = (typed.size() + 1) * (1000 + 4 * (file.size() + typed.size()));
    std::istringstream fileStream{std::string(file)};
    std::istringstream typedStream{std::string(typed)};
    OutputLimit output(limit);

    ContactList list;
    {
        const StreamRedirect redirect(typedStream.rdbuf(), &output);
        loadContacts(list, fileStream);
        runMenu(list);
    }
    requireConsistent(list);
    releaseContacts(list);
    require(list.getCount() == 0 && list.begin() == list.end(), "released list is empty");
    return 0;
}
