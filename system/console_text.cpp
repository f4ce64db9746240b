/*
 * Converts text between UTF-8 and UTF-16 piece by piece, so that a character may be split between
 * two calls. The unfinished part waits in the converter's fields: the bits and byte range of a
 * partial sequence in one direction, a high surrogate in the other. Pieces go through convert in
 * order, and finish after the last one turns a leftover into a replacement character. Malformed
 * input becomes replacement characters as well, not an error.
 */
#include "console_text.h"

namespace {

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// From 0x10000 up a surrogate pair is needed: for 0x1F600 the offset is 0xF600, whose upper bits
// 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
std::size_t Utf8ToUtf16::put(char32_t codePoint, char16_t* out) {
    if (codePoint < 0x10000) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    const char32_t offset = codePoint - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

// Moves next past the bytes it consumed, so a caller whose output filled up can go on from there;
// with room below 2 it consumes nothing.
std::size_t Utf8ToUtf16::convert(const char*& next, const char* end, char16_t* out,
                                 std::size_t room) {
    std::size_t written = 0;
    // A byte writes at most two units: U+FFFD for the sequence it breaks off, then itself.
    while (next != end && room - written >= 2) {
        const auto byte = static_cast<unsigned char>(*next);
        if (held > 0) {
            if (byte < lowest || byte > highest) {
                // The held bytes are all there is of their sequence; this byte starts afresh.
                out[written++] = REPLACEMENT_CHARACTER;
                held = 0;
                continue;
            }
            ++next;
            // Each continuation byte adds six bits: E2 82 AC builds 0x2, then 0x82, then 0x20AC.
            value = (value << 6) | (byte & 0x3FU);
            // Only the second byte can have a narrowed range; later ones take all of 0x80 to 0xBF.
            lowest = 0x80;
            highest = 0xBF;
            if (++held == length) {
                written += put(value, out + written);
                held = 0;
            }
            continue;
        }
        ++next;
        if (byte < 0x80) {
            out[written++] = byte;
            continue;
        }
        // The lead byte sets the length, and the second byte's range rules out overlong forms,
        // surrogates and values past U+10FFFF.
        lowest = 0x80;
        highest = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            value = byte & 0x1FU;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            value = byte & 0x0FU;
            lowest = byte == 0xE0 ? 0xA0 : 0x80;
            highest = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            value = byte & 0x07U;
            lowest = byte == 0xF0 ? 0x90 : 0x80;
            highest = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A stray continuation byte, or one of C0, C1 and F5 to FF, cannot start a sequence
            // and is replaced on its own.
            out[written++] = REPLACEMENT_CHARACTER;
            continue;
        }
        held = 1;
    }
    return written;
}

std::size_t Utf8ToUtf16::finish(char16_t* out) {
    if (held == 0) {
        return 0;
    }
    held = 0;
    out[0] = REPLACEMENT_CHARACTER;
    return 1;
}

std::size_t Utf16ToUtf8::put(char32_t codePoint, char* out) {
    const auto byte = [](char32_t bits) {
        return static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (codePoint < 0x80) {
        out[0] = byte(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = byte(0xC0 | (codePoint >> 6));
        out[1] = byte(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = byte(0xE0 | (codePoint >> 12));
        out[1] = byte(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = byte(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (codePoint >> 18));
    out[1] = byte(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = byte(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = byte(0x80 | (codePoint & 0x3F));
    return 4;
}

// Nothing here checks the space in out. Three bytes per unit, plus three for a high surrogate held
// over from the call before, are always enough.
std::size_t Utf16ToUtf8::convert(const char16_t* units, std::size_t count, char* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (high != 0) {
            const char32_t waiting = high;
            // Cleared before the unit is looked at, because the unit may itself be a high
            // surrogate that has to wait next.
            high = 0;
            if (isLowSurrogate(unit)) {
                written +=
                    put(0x10000 + ((waiting - 0xD800) << 10) + (unit - 0xDC00), out + written);
                continue;
            }
            written += put(REPLACEMENT_CHARACTER, out + written);
        }
        if (isHighSurrogate(unit)) {
            high = static_cast<char16_t>(unit);
        } else if (isLowSurrogate(unit)) {
            written += put(REPLACEMENT_CHARACTER, out + written);
        } else {
            written += put(unit, out + written);
        }
    }
    return written;
}

std::size_t Utf16ToUtf8::finish(char* out) {
    if (high == 0) {
        return 0;
    }
    high = 0;
    return put(REPLACEMENT_CHARACTER, out);
}
