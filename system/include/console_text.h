#pragma once

#include <cstddef>

// The conversions between the program's UTF-8 and the UTF-16 of a Windows console, in pieces
// of any size: the program's output reaches the console in buffer-sized writes that may cut a
// character, and the console hands over what is typed in reads of its own size. Portable, so
// that every system tests them.

// The character that stands for bytes or units that are not text.
inline constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Turns UTF-8 into UTF-16. A sequence cut by the end of a piece is held, at most three bytes,
// and completed by the next piece. Each maximal part of a sequence that is not valid UTF-8 (a
// stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a lead byte
// that the next byte does not continue) becomes one U+FFFD; the byte that ended it is read
// afresh, never swallowed.
class Utf8ToUtf16 {
public:
    // Converts bytes from next on, at most until end, into out, which has room for room units
    // (at least 2). Moves next past the bytes taken and gives the number of units written.
    std::size_t convert(const char*& next, const char* end, char16_t* out, std::size_t room);

    // Ends the text: a sequence still held becomes U+FFFD. Gives the units written into out,
    // which has room for one: 0 or 1.
    std::size_t finish(char16_t* out);

private:
    // Writes the code point as one or two units.
    static std::size_t put(char32_t codePoint, char16_t* out);

    char32_t value = 0;        // the bits gathered from the held bytes
    std::size_t held = 0;      // how many bytes of the sequence are held
    std::size_t length = 0;    // how many the sequence has
    unsigned char lowest = 0;  // the range the next byte must be in
    unsigned char highest = 0;
};

// Turns UTF-16 into UTF-8. A high surrogate at the end of a piece is held and joined with the
// low surrogate that starts the next one. A surrogate without its other half becomes U+FFFD.
class Utf16ToUtf8 {
public:
    // The most bytes that converting count units writes: three a unit, and three more for a
    // surrogate held from before.
    static constexpr std::size_t roomFor(std::size_t count) { return 3 * count + 3; }

    // Converts count units into out, which has room for roomFor(count) bytes; gives the number
    // of bytes written.
    std::size_t convert(const char16_t* units, std::size_t count, char* out);

    // Ends the text: a high surrogate still held becomes U+FFFD. Gives the bytes written into
    // out, which has room for three: 0 or 3.
    std::size_t finish(char* out);

private:
    static std::size_t put(char32_t codePoint, char* out);

    char16_t high = 0;  // a high surrogate waiting for its low one, or 0
};
