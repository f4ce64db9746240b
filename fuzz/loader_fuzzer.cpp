// Feeds arbitrary bytes to the loader as the contacts file and checks the records against
// a plain reference split: tokens are runs of bytes other than the C locale's whitespace,
// five to a record in the order first, last, birth date, email, phone, and a short last
// record keeps "---" in the fields it lacks. The first byte chooses the loader's block size
// and the second the size of the descriptor reader's buffer, so that tokens meet the ends of
// both everywhere; the rest is the file, loaded once from memory and once through a pipe and
// the program's own descriptor reader.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "contact_book.h"
#include "contact_list.h"
#include "descriptor_buffers.h"
#include "dialogue.h"
#include "failing_output.h"
#include "loader.h"
#include "person.h"
#include "pipe_ends.h"
#include "require.h"
#include "seams.h"
#include "stream_redirect.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The file's tokens, after a UTF-8 byte order mark at its very start.
std::vector<std::string> tokensOf(std::string_view bytes) {
    std::vector<std::string> tokens;
    const std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::size_t i =
        bytes.substr(0, byteOrderMark.size()) == byteOrderMark ? byteOrderMark.size() : 0;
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

// A pipe holds this much without a reader; larger files are loaded from memory only.
constexpr std::size_t PIPE_CAPACITY = std::size_t{1} << 16;

// A size from one byte: 0 is the program's own, anything else a small one.
std::size_t sizeFrom(std::uint8_t byte, std::size_t programs) {
    return byte == 0 ? programs : 1 + byte % 64;
}

// Checks the loaded list against the reference split of the file.
void expectRecordsOf(const ContactList& list, const std::vector<std::string>& tokens) {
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
}

// Loads the file from the stream with the given block size and checks the records against the
// file's tokens.
void loadAndCheck(std::istream& file, std::size_t blockSize,
                  const std::vector<std::string>& tokens) {
    std::istringstream typed;
    FailingOutput output;
    output.countOnly(1000);
    ContactBook book;
    {
        const StreamRedirect redirect(typed.rdbuf(), &output);
        require(loadContactsFrom(book, file, blockSize), "a file loads to its end");
    }
    expectRecordsOf(book.list(), tokens);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t blockSize = sizeFrom(data[0], DESCRIPTOR_BUFFER_SIZE);
    const std::size_t bufferSize = sizeFrom(data[1], DESCRIPTOR_BUFFER_SIZE);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::istringstream inMemory{std::string(bytes)};
    const std::vector<std::string> tokens = tokensOf(bytes);
    loadAndCheck(inMemory, blockSize, tokens);

    if (bytes.size() > PIPE_CAPACITY) {
        return 0;
    }
    int ends[2] = {-1, -1};
    require(makePipe(ends), "a pipe");
    require(write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
            "the file fits in the pipe");
    close(ends[1]);
    std::vector<char> space(bufferSize);
    DescriptorInput throughPipe(ends[0], {space.data(), space.size()});
    loadAndCheck(throughPipe, blockSize, tokens);
    close(ends[0]);
    return 0;
}
