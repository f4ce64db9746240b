// Feeds arbitrary bytes to the loader as the contacts file and checks the records against
// a plain reference split: tokens are runs of bytes other than the C locale's whitespace,
// five to a record in the order first, last, birth date, email, phone, and a short last
// record keeps "---" in the fields it lacks.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "contact_list.h"
#include "loader.h"
#include "output_limit.h"
#include "person.h"
#include "stream_redirect.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> tokensOf(std::string_view bytes) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (isSpace(bytes[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < bytes.size() && !isSpace(bytes[i])) {
            ++i;
        }
        tokens.emplace_back(bytes.substr(start, i - start));
    }
    return tokens;
}

std::string tokenOrBlank(const std::vector<std::string>& tokens, std::size_t i) {
    return i < tokens.size() ? tokens[i] : std::string(BLANK_VALUE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream file{std::string(bytes)};
    std::istringstream typed;
    OutputLimit output(1000);

    ContactList list;
    {
        const StreamRedirect redirect(typed.rdbuf(), &output);
        require(loadContacts(list, file), "an in-memory file loads to its end");
    }

    const std::vector<std::string> tokens = tokensOf(bytes);
    require(static_cast<std::size_t>(list.getCount()) == (tokens.size() + 4) / 5,
            "one record per five tokens, rounded up");
    std::size_t first = 0;
    for (const Person* person : list) {
        require(person->getFirstName() == tokenOrBlank(tokens, first), "first name");
        require(person->getLastName() == tokenOrBlank(tokens, first + 1), "last name");
        require(person->getBirthDate() == tokenOrBlank(tokens, first + 2), "birth date");
        require(person->getEmailAddress() == tokenOrBlank(tokens, first + 3), "email address");
        require(person->getPhoneNumber() == tokenOrBlank(tokens, first + 4), "phone number");
        first += 5;
    }
    releaseContacts(list);
    return 0;
}
