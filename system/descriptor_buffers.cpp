#include "descriptor_buffers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform.h"

DescriptorWriter::DescriptorWriter(int target, BufferSpace space)
    : descriptor(target), buffer(space) {
    setp(buffer.data, buffer.data + buffer.size);
}

// Draining first makes room for ch, so the buffer must hold at least one byte. An eof in place of
// a character only drains.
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
    if (count <= 0) {
        return 0;
    }
    auto rest = static_cast<std::size_t>(count);
    // Most pieces fit in what is left of the buffer.
    if (putInPlace(text, rest)) {
        return count;
    }
    if (descriptor < 0) {
        return 0;  // closed: output has nowhere to go
    }
    // Otherwise the piece fills the buffer to the brim, so that every write is of the whole
    // buffer and none is larger: a pipe takes each in one piece. Whole buffers of it go out
    // from where it is, without a copy; what is left starts the next buffer.
    auto room = static_cast<std::size_t>(epptr() - pptr());
    while (rest > 0) {
        if (pptr() == pbase() && rest >= buffer.size) {
            if (!writeAll(text, buffer.size)) {
                return count - static_cast<std::streamsize>(rest);
            }
            text += buffer.size;
            rest -= buffer.size;
            continue;
        }
        const std::size_t piece = std::min(rest, room);
        if (piece > 0) {
            std::memcpy(pptr(), text, piece);
            pbump(static_cast<int>(piece));
            text += piece;
            rest -= piece;
        }
        if (rest > 0 && !drain()) {
            return count - static_cast<std::streamsize>(rest);
        }
        room = static_cast<std::size_t>(epptr() - pptr());
    }
    return count;
}

int DescriptorWriter::sync() { return drain() ? 0 : -1; }

bool DescriptorWriter::close() {
    if (descriptor < 0) {
        return failure == 0;
    }
    // A write that fails here keeps its errno, which comes before the close's.
    (void)drain();
    if (!platform::closeAfterWriting(descriptor) && failure == 0 && (errno != EBADF || wroteAny)) {
        failure = errno;
    }
    setp(nullptr, nullptr);
    descriptor = -1;
    return failure == 0;
}

bool DescriptorWriter::drain() {
    if (descriptor < 0) {
        return false;  // closed: output has nowhere to go
    }
    if (!writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
        return false;
    }
    setp(buffer.data, buffer.data + buffer.size);
    return true;
}

// Once a write has failed this returns false even for zero bytes, so drain, sync and close go on
// reporting it.
bool DescriptorWriter::writeAll(const char* bytes, std::size_t count) {
    if (count == 0 || failure != 0) {
        return failure == 0;
    }
    wroteAny = true;
    if (!platform::writeAll(descriptor, bytes, count)) {
        failure = errno;
        // No room from now on, so that every later character and piece reaches overflow or
        // xsputn, and is refused there.
        setp(nullptr, nullptr);
    }
    return failure == 0;
}

DescriptorReader::DescriptorReader(int source, BufferSpace space,
                                   const DescriptorWriter* promptWriter)
    : descriptor(source), buffer(space), prompts(promptWriter) {}

// Returns the next character without consuming it. End of input is not remembered here, so a later
// call asks readSome again.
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

// Short reads do not end the loop, only a read of nothing does. With a buffer of 4, 3 characters
// left in it and 10 wanted, it copies the 3 and then asks the descriptor for the other 7 directly.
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
    // An error on the prompt writer also ends the input, so no answer is awaited to a question
    // that may not have been shown.
    if (descriptor < 0 || failure != 0 || (prompts != nullptr && prompts->error() != 0)) {
        return 0;
    }
    const std::ptrdiff_t got = platform::readSome(descriptor, bytes, count);
    if (got < 0) {
        // Saved before anything else is called, since a later call may overwrite errno.
        failure = errno;
        failed();
        return 0;
    }
    return static_cast<std::size_t>(got);
}
