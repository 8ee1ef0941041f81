/*
 * Tests TextBuffer through write_to_string. The first test writes pieces of many lengths with
 * every put method and with the reserve, cursor and commit path, checking that all bytes survive
 * growth and land after the string's existing prefix. The second checks that non_ascii reports
 * whether any written byte is above 0x7F, including writes made through kinds::write_escaped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/kinds.hpp"
#include "formats/text_buffer.hpp"

namespace vantrel::formats {
namespace {

// Many pieces of every kind, far past the first capacity, after what the
// string held: every byte survives each move of the storage.
TEST(TextBuffer, KeepsEveryByteAcrossGrowth) {
    // out already holds the five bytes of "head:", and size() counts only what the buffer writes,
    // so it is compared against expected.size() minus 5. Piece lengths cycle through 0..36, so the
    // loop writes 45,965 bytes in total.
    std::string out = "head:", expected = "head:";
    write_to_string(out, [&](TextBuffer& b) {
        for (int i = 0; i < 2000; ++i) {
            const std::string piece(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
            b.put_ascii(piece);
            b.put(static_cast<std::size_t>(i % 5), ' ');
            b.put('|');
            // cursor() is used only after reserve(3), so three bytes are writable through d.
            // commit(d + 2) then records just the two that were written.
            b.reserve(3);
            char* d = b.cursor();
            d[0] = '<';
            d[1] = '>';
            b.commit(d + 2);
            expected += piece + std::string(static_cast<std::size_t>(i % 5), ' ') + "|<>";
        }
        EXPECT_EQ(b.size(), expected.size() - 5);
    });
    EXPECT_EQ(out, expected);
}

TEST(TextBuffer, NotesBytesAbove0x7F) {
    static constexpr kinds::ByteSet kQuote = kinds::byte_set("\"", true);
    const std::string long_ascii = "0123456789abcdef0123";
    struct Case {
        const char* name;
        std::function<void(TextBuffer&)> write;
        bool non_ascii;
    };
    // 0x7F sits at the boundary: that byte is not above 0x7F, so non_ascii stays false. The last
    // two cases hold bytes above it, one after the long escaped run and one with no run at all.
    const Case cases[] = {
        {"nothing", [](TextBuffer&) {}, false},
        {"ASCII text", [&](TextBuffer& b) { b.put_text(long_ascii); }, false},
        {"text with a byte above 0x7F", [](TextBuffer& b) { b.put_text("caf\xc3\xa9"); }, true},
        {"escaped ASCII", [&](TextBuffer& b) { kinds::write_escaped(b, "\"" + long_ascii + "\x7f", kQuote, "0123456789abcdef"); }, false},
        {"non-ASCII after an escape",
         [&](TextBuffer& b) { kinds::write_escaped(b, "\"" + long_ascii + "\xc3\xa9", kQuote, "0123456789abcdef"); }, true},
        {"non-ASCII in a short text", [](TextBuffer& b) { kinds::write_escaped(b, "\xc3\xa9", kQuote, "0123456789abcdef"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        write_to_string(out, [&](TextBuffer& b) {
            c.write(b);
            EXPECT_EQ(b.non_ascii(), c.non_ascii);
        });
    }
}

}  // namespace
}  // namespace vantrel::formats
