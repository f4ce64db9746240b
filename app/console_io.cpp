#include "console_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

// Waits until the descriptor is ready for events, retrying when interrupted; false, with
// errno set, when waiting itself failed.
bool waitFor(int descriptor, short events) {
    pollfd watched{descriptor, events, 0};
    for (;;) {
        if (poll(&watched, 1, -1) != -1) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// True when the call failed only because it would have had to wait, or was interrupted.
bool worthRetrying(int descriptor, short events) {
    if (errno == EINTR) {
        return true;
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(descriptor, events);
}

// Writes all of the bytes, waiting and retrying as a read does; false, with errno set, when a
// write failed. A write that makes no progress and gives no reason counts as an I/O error,
// since waiting for it would spin.
bool writeFully(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            errno = EIO;
            return false;
        } else if (!worthRetrying(descriptor, POLLOUT)) {
            return false;
        }
    }
    return true;
}

// Opens a file for reading; -1 when there is nothing to read, with failure set when that is
// because of an error rather than a missing, forbidden or directory file.
int openForReading(const char* name, int& failure) {
    int descriptor = -1;
    do {
        descriptor = open(name, O_RDONLY | O_CLOEXEC);
    } while (descriptor == -1 && errno == EINTR);
    if (descriptor == -1) {
        if (errno != ENOENT && errno != EACCES && errno != EPERM) {
            failure = errno;
        }
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) == -1) {
        failure = errno;
    }
    if (failure != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// The standard streams' buffers, for the one Console. Static storage needs neither a stack
// that may be small nor a heap that may run out, and is never freed: freeing a block this
// large at exit would make the allocator sweep up every record freed before it.
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardInputSpace;
std::array<char, DESCRIPTOR_BUFFER_SIZE> standardOutputSpace;

// Called by operator new when memory runs out; it must not return, and must not throw.
[[noreturn]] void outOfMemory() {
    reportFailure("out of memory", 0);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

DescriptorWriter::DescriptorWriter(int target, BufferSpace space)
    : descriptor(target), buffer(space) {
    setp(buffer.data, buffer.data + buffer.size);
}

DescriptorWriter::int_type DescriptorWriter::overflow(int_type ch) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorWriter::xsputn(const char* text, std::streamsize count) {
    if (count > epptr() - pptr()) {
        if (!drain()) {
            return 0;
        }
        // A piece as large as the buffer goes out directly instead of being copied first.
        if (static_cast<std::size_t>(count) >= buffer.size) {
            return writeAll(text, static_cast<std::size_t>(count)) ? count : 0;
        }
    }
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
}

int DescriptorWriter::sync() { return drain() ? 0 : -1; }

bool DescriptorWriter::drain() {
    if (!writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
        return false;
    }
    setp(buffer.data, buffer.data + buffer.size);
    return true;
}

bool DescriptorWriter::writeAll(const char* bytes, std::size_t count) {
    if (failure == 0 && !writeFully(descriptor, bytes, count)) {
        failure = errno;
        // No room from now on, so that every later character and piece reaches overflow or
        // xsputn, and is refused there.
        setp(nullptr, nullptr);
    }
    return failure == 0;
}

DescriptorReader::DescriptorReader(int source, BufferSpace space, std::ios& reading,
                                   const DescriptorWriter* prompter)
    : descriptor(source), buffer(space), stream(reading), prompts(prompter) {}

DescriptorReader::int_type DescriptorReader::underflow() {
    if (gptr() == egptr()) {
        const std::size_t count = readSome(buffer.data, buffer.size);
        if (count == 0) {
            return traits_type::eof();
        }
        setg(buffer.data, buffer.data, buffer.data + count);
    }
    return traits_type::to_int_type(*gptr());
}

std::streamsize DescriptorReader::xsgetn(char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        const auto wanted = static_cast<std::size_t>(count - done);
        if (gptr() == egptr() && wanted >= buffer.size) {
            // A large read goes straight into the caller's memory.
            const std::size_t got = readSome(bytes + done, wanted);
            if (got == 0) {
                break;
            }
            done += static_cast<std::streamsize>(got);
            continue;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
            break;
        }
        const std::streamsize piece = std::min(count - done, egptr() - gptr());
        std::memcpy(bytes + done, gptr(), static_cast<std::size_t>(piece));
        gbump(static_cast<int>(piece));
        done += piece;
    }
    return done;
}

std::size_t DescriptorReader::readSome(char* bytes, std::size_t count) {
    if (descriptor < 0 || failure != 0 || (prompts != nullptr && prompts->error() != 0)) {
        return 0;
    }
    for (;;) {
        const ssize_t got = read(descriptor, bytes, count);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (!worthRetrying(descriptor, POLLIN)) {
            failure = errno;
            stream.setstate(std::ios::badbit);
            return 0;
        }
    }
}

InputFile::InputFile(const char* name, std::size_t bufferSize)
    : descriptor(openForReading(name, openFailure)),
      space(bufferSize),
      in(nullptr),
      reader(descriptor, {space.data(), space.size()}, in) {
    in.rdbuf(&reader);
    if (openFailure != 0) {
        in.setstate(std::ios::badbit);
    }
}

InputFile::~InputFile() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

Console::Console()
    : output(STDOUT_FILENO, {standardOutputSpace.data(), standardOutputSpace.size()}),
      input(STDIN_FILENO, {standardInputSpace.data(), standardInputSpace.size()}, std::cin,
            &output),
      savedOutput(std::cout.rdbuf(&output)),
      savedInput(std::cin.rdbuf(&input)),
      savedHandler(std::set_new_handler(outOfMemory)) {}

Console::~Console() {
    std::cout.flush();
    std::set_new_handler(savedHandler);
    std::cin.rdbuf(savedInput);
    std::cout.rdbuf(savedOutput);
}

int Console::finish() {
    std::cout.flush();
    // Input is never read after output failed, so a failed read came first.
    if (input.error() != 0) {
        reportFailure("cannot read standard input", input.error());
        return EXIT_FAILURE;
    }
    if (output.error() != 0) {
        reportFailure("cannot write standard output", output.error());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

bool readNumber(std::int32_t& number) { return static_cast<bool>(std::cin >> number); }

bool readToken(std::string& token) { return static_cast<bool>(std::cin >> token); }

bool consoleFailed() { return std::cin.bad() || std::cout.bad(); }

bool consoleStopped() { return (std::cin.fail() && std::cin.eof()) || consoleFailed(); }

void recoverInput() {
    if (!std::cin.fail() || consoleFailed()) {
        return;
    }
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

void reportFailure(std::string_view what, int error) {
    std::cout.flush();
    // Gathered in a small buffer on the stack and written in as few writes as it takes: this
    // runs when memory is gone, where neither the heap nor a stack that has to grow much can
    // be counted on.
    std::array<char, 512> line{};
    std::size_t length = 0;
    const auto put = [&line, &length](std::string_view text) {
        while (!text.empty()) {
            if (length == line.size()) {
                writeFully(STDERR_FILENO, line.data(), length);
                length = 0;
            }
            const std::size_t count = std::min(text.size(), line.size() - length);
            std::memcpy(line.data() + length, text.data(), count);
            length += count;
            text.remove_prefix(count);
        }
    };
    put("addressbook: ");
    put(what);
    if (error != 0) {
        put(": ");
        put(std::strerror(error));
    }
    put("\n");
    writeFully(STDERR_FILENO, line.data(), length);
}
