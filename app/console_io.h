#pragma once

#include <cstddef>
#include <cstdint>
#include <ios>
#include <istream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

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

// Where the program meets the operating system: standard input and output, the files it
// reads, memory. A failure there shows on the stream it happened on, the way the standard
// streams show one: a stream whose read or write failed is bad(), while input that merely
// ran out is eof() without bad(). The dialogue asks only that; the errno of the failed call
// stays with the buffer that made it, for the one diagnostic line.

// Writes to a descriptor through the buffer it is given, so that output leaves in large writes.
// A write that would block waits until the descriptor takes more; an interrupted one is
// retried. After a write has failed, the buffer keeps its errno and refuses all output.
class DescriptorWriter : public std::streambuf {
public:
    DescriptorWriter(int target, BufferSpace space);

    // The errno of the write that failed, or 0.
    [[nodiscard]] int error() const { return failure; }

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
};

// Reads a descriptor through the buffer it is given, for one stream. A read that would block
// waits until input arrives and an interrupted one is retried, so waiting never looks like
// failing. A read error makes the stream bad, keeps the errno and ends the input for good.
// Given the output that prompts for this input, it reads nothing once that output failed:
// nobody can see what is being asked. A descriptor of -1 is an empty input.
class DescriptorReader : public std::streambuf {
public:
    DescriptorReader(int source, BufferSpace space, std::ios& reading,
                     const DescriptorWriter* prompter = nullptr);

    // The errno of the read that failed, or 0.
    [[nodiscard]] int error() const { return failure; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* bytes, std::streamsize count) override;

private:
    // Reads at most count bytes, waiting until some arrive; 0 at the end of the input.
    std::size_t readSome(char* bytes, std::size_t count);

    int descriptor;
    BufferSpace buffer;
    std::ios& stream;
    const DescriptorWriter* prompts;
    int failure = 0;
};

// A file opened by name and read through a stream. A file that is missing, that this user
// may not read, or that is a directory reads as empty: there is nothing to load, which is not
// a failure. Any other failure to open or to read it makes the stream bad. Its buffer is on
// the heap, bufferSize bytes.
class InputFile {
public:
    explicit InputFile(const char* name, std::size_t bufferSize = DESCRIPTOR_BUFFER_SIZE);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&&) = delete;
    InputFile& operator=(InputFile&&) = delete;

    [[nodiscard]] std::istream& stream() { return in; }
    // The errno of the open or read that failed, or 0.
    [[nodiscard]] int error() const { return openFailure != 0 ? openFailure : reader.error(); }

private:
    int openFailure = 0;
    int descriptor;
    std::vector<char> space;
    std::istream in;
    DescriptorReader reader;
};

// For its lifetime, std::cin and std::cout read descriptor 0 and write descriptor 1 through
// the buffers above, and running out of memory ends the process with a diagnostic instead of
// an exception. std::cin stays tied to std::cout, so the flush before every read shows each
// prompt before the program waits, and is where a failed write is noticed. Their buffers are
// in static storage: there is one Console at a time.
class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    Console(Console&&) = delete;
    Console& operator=(Console&&) = delete;

    // Flushes standard output and gives the exit status: 0, or 1 after writing the diagnostic
    // of the stream that failed.
    [[nodiscard]] int finish();

private:
    DescriptorWriter output;
    DescriptorReader input;
    std::streambuf* savedOutput;
    std::streambuf* savedInput;
    std::new_handler savedHandler;
};

// Reads one decimal number from standard input; false when none was read: a word, a number
// outside the 32-bit range, the end of the input or a failure.
[[nodiscard]] bool readNumber(std::int32_t& number);

// Reads one whitespace-delimited token from standard input; false at the end of the input or
// on a failure.
[[nodiscard]] bool readToken(std::string& token);

// True when reading standard input or writing standard output failed: the run must end.
[[nodiscard]] bool consoleFailed();

// True once nothing more will be read: standard input ended, or the console failed.
[[nodiscard]] bool consoleStopped();

// After a read that found no number, clears the error and drops the rest of that line, so the
// next read starts afresh. Does nothing when the last read succeeded.
void recoverInput();

// Writes the run's one diagnostic line on standard error: "addressbook: ", what failed and,
// when error is not 0, the system's text for it. Pending standard output is flushed first so
// that the line comes after everything the program wrote before. Allocates no memory and
// little stack, so that it works when memory has run out.
void reportFailure(std::string_view what, int error);
