// The one UTF-8 decoder, White_Space test and trim that every layer uses.
#include "corvane/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <string_view>

namespace corvane {
namespace {

// Runs all 0x110000 values, surrogates included, against ICU's White_Space property. ASSERT stops
// at the first mismatch and prints the code point in hex.
TEST(WhiteSpace, HandTableIsIcuWhiteSpaceForEveryCodePoint) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        ASSERT_EQ(is_white_space(cp), u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0) << std::hex << std::uint32_t{cp};
    }
}

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    char32_t cp;
    std::size_t length;  // 0: not well-formed
};

TEST(Utf8, DecodesWellFormedAndRefusesTheRest) {
    // Only the first character is decoded: "a" followed by two more bytes gives length 1. The NUL
    // case needs its explicit length, because a view built from the bare literal would stop at the
    // NUL.
    const DecodeCase cases[] = {
        {"empty", "", 0, 0},
        {"ASCII", "a\xC3\xA9", U'a', 1},
        {"NUL", std::string_view("\0x", 2), 0, 1},
        {"two bytes", "\xC3\xA9", 0xE9, 2},
        {"three bytes", "\xE2\x80\xA8z", 0x2028, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"last scalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"continuation byte first", "\x80", 0, 0},
        {"overlong two", "\xC0\x80", 0, 0},
        {"overlong three", "\xE0\x80\x80", 0, 0},
        {"overlong four", "\xF0\x80\x80\x80", 0, 0},
        {"encoded surrogate", "\xED\xA0\x80", 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"bad continuation", "\xE2\x82z", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Length 0 marks a refused sequence, so the code point is only checked for well-formed
        // ones.
        const Utf8Char got = decode_well_formed_utf8(c.bytes);
        EXPECT_EQ(got.length, c.length);
        if (c.length != 0) {
            EXPECT_EQ(std::uint32_t{got.cp}, std::uint32_t{c.cp});
        }
        // The empty input is left out of the scanning form's checks.
        if (c.bytes.empty()) continue;
        // The scanning form reads a refused byte as U+FFFD of length 1.
        std::size_t length = 0;
        const char32_t cp = decode_utf8(c.bytes, length);
        EXPECT_EQ(std::uint32_t{cp}, std::uint32_t{c.length != 0 ? c.cp : U'\uFFFD'});
        EXPECT_EQ(length, c.length != 0 ? c.length : 1);
    }
}

// Only White_Space code points at either end are removed. Inner white space stays, U+200B is not
// White_Space, and malformed or lone continuation bytes at the edges stay in place.
TEST(Trim, RemovesWhiteSpaceAtBothEndsOnly) {
    const struct {
        const char* name;
        std::string_view text, trimmed;
    } cases[] = {
        {"empty", "", ""},
        {"only white space", " \t\r\n\v\f\xC2\x85\xC2\xA0\xE3\x80\x80", ""},
        {"ASCII", " \tname\n ", "name"},
        {"no-break space and ideographic space", "\xC2\xA0name\xE3\x80\x80", "name"},
        {"inner white space kept", "\u2003a b\u2003z\u2003", "a b\u2003z"},
        {"zero width space is no white space", "\u200Bz\u200B", "\u200Bz\u200B"},
        {"malformed bytes kept", " \xFFz\xE2\x80 ", "\xFFz\xE2\x80"},
        {"a continuation byte alone", "\x80 ", "\x80"},
        {"non-ASCII ending", "a\xC3\xA9 ", "a\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trim_white_space(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace corvane
