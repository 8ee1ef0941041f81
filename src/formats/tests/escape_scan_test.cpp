#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "formats/escape_scan.hpp"

namespace vantrel::formats {
namespace {

// The byte scan takes different roads by length (below 4, 4 to 7, 8 to 15,
// blocks of 16 with an overlapping last one), so every case runs at every
// length up to three blocks and with the planted byte at every position.
constexpr std::size_t kMaxLength = 50;

struct Planted {
    const char* name;
    char byte;
    bool candidate;
};

const Planted kPlanted[] = {
    {"quotation mark", '"', true},  {"backslash", '\\', true},   {"NUL", '\0', true},
    {"line feed", '\n', true},      {"unit separator", '\x1f', true}, {"DEL", '\x7f', true},
    {"space", ' ', false},          {"tilde", '~', false},      {"byte 0x80", '\x80', false},
    {"byte 0x9f", '\x9f', false},   {"byte 0xff", '\xff', false},
};

TEST(EscapeScan, FindsTheFirstCandidateAtEveryLengthAndPosition) {
    for (const auto& p : kPlanted) {
        SCOPED_TRACE(p.name);
        for (std::size_t n = 1; n <= kMaxLength; ++n) {
            for (std::size_t at = 0; at < n; ++at) {
                SCOPED_TRACE("length " + std::to_string(n) + ", at " + std::to_string(at));
                std::string s(n, 'a');
                s[at] = p.byte;
                if (at + 2 < n) s[n - 1] = '"';  // a later candidate must not be found first
                const std::size_t expected = p.candidate ? at : at + 2 < n ? n - 1 : n;
                unsigned high = 0, scalar_high = 0;
                EXPECT_EQ(find_escape_candidate(s.data(), n, high), expected);
                EXPECT_EQ(detail::find_escape_candidate_scalar(s.data(), n, scalar_high), expected);
                // A byte >= 0x80 before the stop is always reported; none is
                // reported for an ASCII text.
                const bool high_before = static_cast<unsigned char>(p.byte) >= 0x80 && at < expected;
                if (high_before) {
                    EXPECT_TRUE(high & 0x80);
                }
                if (static_cast<unsigned char>(p.byte) < 0x80) {
                    EXPECT_FALSE(high & 0x80);
                }
                EXPECT_EQ((scalar_high & 0x80) != 0, high_before);
            }
        }
    }
}

TEST(EscapeScan, ReadsOnlyTheText) {
    // Each length in a buffer of its own, so the sanitizer build catches a
    // read past the end; the text ends where the allocation ends.
    for (std::size_t n = 0; n <= kMaxLength; ++n) {
        SCOPED_TRACE(n);
        auto text = std::make_unique<char[]>(n);
        for (std::size_t i = 0; i < n; ++i) text[i] = 'b';
        unsigned high = 0;
        EXPECT_EQ(find_escape_candidate(text.get(), n, high), n);
        EXPECT_EQ(high & 0x80, 0u);
    }
}

}  // namespace
}  // namespace vantrel::formats
