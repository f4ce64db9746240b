// The conversions between UTF-8 and a console's UTF-16, in pieces of every size.
#include "console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Converts the pieces one after the other, then ends the text, with the least room each call
// may be given.
std::u16string toUtf16(const std::vector<std::string>& pieces) {
    Utf8ToUtf16 converter;
    std::u16string text;
    char16_t units[2];
    for (const std::string& piece : pieces) {
        const char* next = piece.data();
        const char* const end = next + piece.size();
        while (next != end) {
            const std::size_t written = converter.convert(next, end, units, 2);
            text.append(units, written);
        }
    }
    text.append(units, converter.finish(units));
    return text;
}

std::string toUtf8(const std::vector<std::u16string>& pieces) {
    Utf16ToUtf8 converter;
    std::string text;
    for (const std::u16string& piece : pieces) {
        std::string out(Utf16ToUtf8::roomFor(piece.size()), '\0');
        out.resize(converter.convert(piece.data(), piece.size(), out.data()));
        text += out;
    }
    char rest[3];
    text.append(rest, converter.finish(rest));
    return text;
}

struct Character {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

const std::vector<Character> CHARACTERS = {
    {"one byte", "A", u"A"},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
    {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"the highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"a nul byte", "\0"s, u"\0"s},
    // The ends of each length's range, and those next to the surrogates.
    {"the last of one byte", "\x7F", u"\u007F"},
    {"the first of two bytes", "\xC2\x80", u"\u0080"},
    {"the last of two bytes", "\xDF\xBF", u"\u07FF"},
    {"the first of three bytes", "\xE0\xA0\x80", u"\u0800"},
    {"the last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
    {"the first after the surrogates", "\xEE\x80\x80", u"\uE000"},
    {"the last of three bytes", "\xEF\xBF\xBF", u"\uFFFF"},
    {"the first of four bytes", "\xF0\x90\x80\x80", u"\U00010000"},
};

// Every character comes out whole wherever the pieces cut it, and nothing around it is lost
// or doubled.
TEST(ConsoleText, EveryCharacterSurvivesEverySplitBothWays) {
    for (const Character& character : CHARACTERS) {
        SCOPED_TRACE(character.name);
        const std::string utf8 = "x" + character.utf8 + "y";
        const std::u16string utf16 = u"x" + character.utf16 + u"y";
        for (std::size_t cut = 0; cut <= utf8.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "UTF-8 cut after " << cut << " bytes");
            EXPECT_EQ(toUtf16({utf8.substr(0, cut), utf8.substr(cut)}), utf16);
        }
        std::vector<std::string> bytes;
        for (const char byte : utf8) {
            bytes.emplace_back(1, byte);
        }
        EXPECT_EQ(toUtf16(bytes), utf16) << "one byte at a time";
        for (std::size_t cut = 0; cut <= utf16.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "UTF-16 cut after " << cut << " units");
            EXPECT_EQ(toUtf8({utf16.substr(0, cut), utf16.substr(cut)}), utf8);
        }
    }
}

struct Broken {
    const char* name;
    std::vector<std::string> pieces;
    std::u16string shown;
};

// Each maximal part of a sequence that is not UTF-8 shows as one U+FFFD, and the byte that
// ends it is read afresh.
TEST(ConsoleText, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
    const std::vector<Broken> cases = {
        {"a stray continuation byte", {"a\x80z"}, u"a\uFFFDz"},
        {"an overlong slash", {"\xC0\xAF"}, u"\uFFFD\uFFFD"},
        {"an overlong three-byte form", {"\xE0\x80\xAF"}, u"\uFFFD\uFFFD\uFFFD"},
        {"the longest overlong three-byte form", {"\xE0\x9F\xBF"}, u"\uFFFD\uFFFD\uFFFD"},
        {"an overlong four-byte form", {"\xF0\x8F\xBF\xBF"}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an encoded surrogate", {"\xED\xA0\x80"}, u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", {"\xF4\x90\x80\x80"}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bytes that never start UTF-8", {"\xF5\xFE\xFF"}, u"\uFFFD\uFFFD\uFFFD"},
        {"a lead byte followed by a letter", {"\xE4\xB8", "A"}, u"\uFFFDA"},
        {"a lead byte followed by another", {"\xC3", "\xC3\xA9"}, u"\uFFFD\u00E9"},
        {"a lead byte followed by a line end", {"\xF0\x9F\x98\n"}, u"\uFFFD\n"},
        {"a sequence cut at the end of the text", {"ok\xF0\x9F\x98"}, u"ok\uFFFD"},
        {"a three-byte lead broken off, then two bytes", {"\xE0", "\xC3\x80"}, u"\uFFFD\u00C0"},
    };
    for (const Broken& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(toUtf16(test.pieces), test.shown);
    }
}

struct Typed {
    const char* name;
    std::vector<std::u16string> pieces;
    std::string stored;
};

// A surrogate without its other half becomes U+FFFD; the unit after a lone high surrogate is
// read afresh.
TEST(ConsoleText, LoneSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<Typed> cases = {
        {"a lone low surrogate", {u"a\xDC00z"}, "a" + replacement + "z"},
        {"a high surrogate followed by a letter", {u"\xD83D", u"A"}, replacement + "A"},
        {"two high surrogates, then a low",
         {u"\xD83D\xD83D\xDE00"},
         replacement + "\xF0\x9F\x98\x80"},
        {"a high surrogate at the end", {u"ok\xD83D"}, "ok" + replacement},
    };
    for (const Typed& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(toUtf8(test.pieces), test.stored);
    }
}

// Ending the text shows a sequence still held as U+FFFD, once, so that nothing held is lost
// when the output stops and nothing is shown twice.
TEST(ConsoleText, EndingTheTextShowsACutSequenceOnce) {
    Utf8ToUtf16 converter;
    char16_t units[2];
    const std::string cut = "\xE4\xB8";
    const char* next = cut.data();
    EXPECT_EQ(converter.convert(next, next + cut.size(), units, 2), 0U);
    EXPECT_EQ(converter.finish(units), 1U);
    EXPECT_EQ(units[0], REPLACEMENT_CHARACTER);
    EXPECT_EQ(converter.finish(units), 0U) << "a sequence ended twice";

    Utf16ToUtf8 encoder;
    char bytes[Utf16ToUtf8::roomFor(1)];
    EXPECT_EQ(encoder.convert(u"\xD83D", 1, bytes), 0U);
    EXPECT_EQ(encoder.finish(bytes), 3U);
    EXPECT_EQ(encoder.finish(bytes), 0U) << "a surrogate ended twice";
}

}  // namespace
