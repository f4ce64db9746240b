#pragma once

// Stream buffers over the system's descriptors, and the streams that own them.
#include <cstddef>
#include <cstring>
#include <ios>
#include <istream>
#include <ostream>
#include <streambuf>

// The size of the program's descriptor buffers. Large enough that listing a million records
// costs about a thousand writes.
inline constexpr std::size_t DESCRIPTOR_BUFFER_SIZE = std::size_t{1} << 16;

// Memory that a descriptor buffer works in, kept alive by whoever gives it. The standard
// streams' buffers are in static storage, so that they need neither a large stack nor a heap
// that may run out; tests choose small ones to reach the buffers' ends.
struct BufferSpace {
    char* data;
    std::size_t size;  // at least 1
};

// Stream buffers on the system's descriptors, and the streams that own them. A failure shows on
// the stream it happened on, the way the standard streams show one: a stream whose read or
// write failed is bad(), while input that merely ran out is eof() without bad(). The errno of
// the failed call stays with the buffer that made it, for the one diagnostic line.

// Writes to a descriptor through the buffer it is given, so that output leaves in large writes:
// each write but the last before a flush is of the whole buffer, and none is larger, so that a
// pipe of the buffer's size takes each at once. A write that would block waits until the descriptor
// takes more; an interrupted one is retried. After a write has failed, the buffer keeps its errno
// and refuses all output.
class DescriptorWriter : public std::streambuf {
public:
    DescriptorWriter(int target, BufferSpace space);

    // Writes what is buffered and closes the descriptor, whether that write succeeded or not,
    // so that a write error that shows only at the close is seen and the descriptor never
    // outlives the output. A failing close is a failed write, except EBADF when nothing was
    // ever written: no output was lost then. Output is refused from now on. False when the
    // output failed, now or before; error() keeps the first failure.
    bool close();

    // The errno of the first write, or close, that failed, or 0.
    [[nodiscard]] int error() const { return failure; }

    // Copies the piece into the buffer where it fits in what is left there, past the virtual
    // call of sputn, for writers of many small pieces; false, having taken nothing, where it
    // does not fit (sputn takes it then).
    bool putInPlace(const char* text, std::size_t count) {
        if (count == 0) {
            return true;  // nothing to put, and a closed buffer has no room to put it in
        }
        if (count > static_cast<std::size_t>(epptr() - pptr())) {
            return false;
        }
        std::memcpy(pptr(), text, count);
        pbump(static_cast<int>(count));
        return true;
    }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    bool writeAll(const char* bytes, std::size_t count);

    int descriptor;
    BufferSpace buffer;
    int failure = 0;
    bool wroteAny = false;
};

// Reads a descriptor through the buffer it is given. A read that would block waits until input
// arrives and an interrupted one is retried, so waiting never looks like failing. A read error
// keeps the errno, ends the input for good, and is reported to the stream this buffer serves
// through failed(), which makes that stream bad. Given the output that shows this input's
// prompts, it reads nothing once that output failed: nobody can see what is being asked. A
// descriptor of -1 is an empty input.
class DescriptorReader : public std::streambuf {
public:
    DescriptorReader(int source, BufferSpace space, const DescriptorWriter* promptWriter = nullptr);

    // The errno of the read that failed, or 0.
    [[nodiscard]] int error() const { return failure; }

protected:
    // Called once, when a read fails: makes the stream that this buffer serves bad.
    virtual void failed() = 0;

    int_type underflow() override;
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;

private:
    // Reads at most count bytes, waiting until some arrive; 0 at the end of the input.
    std::size_t readSome(char* bytes, std::size_t count);

    int descriptor;
    BufferSpace buffer;
    const DescriptorWriter* prompts;  // the output that shows this input's prompts, or nullptr
    int failure = 0;
};

// An input stream that reads a descriptor through a buffer of its own, and goes bad when a
// read fails. The buffer is its private base, so that it exists before the stream is made on
// it.
class DescriptorInput : private DescriptorReader, public std::istream {
public:
    DescriptorInput(int source, BufferSpace space, const DescriptorWriter* promptWriter = nullptr)
        : DescriptorReader(source, space, promptWriter), std::istream(this) {}

    using DescriptorReader::error;

private:
    void failed() override { setstate(std::ios::badbit); }
};

// An output stream that writes a descriptor through a buffer of its own.
class DescriptorOutput : private DescriptorWriter, public std::ostream {
public:
    DescriptorOutput(int target, BufferSpace space)
        : DescriptorWriter(target, space), std::ostream(this) {}

    using DescriptorWriter::close;
    using DescriptorWriter::error;

    // The buffer, for an input whose prompts this output shows.
    [[nodiscard]] const DescriptorWriter* writer() const { return this; }
};
