// The block classifiers and LineScanner's searches against byte-by-byte
// answers, for every classifier this processor runs, on texts whose sizes
// fall around block and window edges. Each text sits in a buffer of exactly
// its size, so the sanitizers see any read past its end.
#include "scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::detail {
namespace {

using namespace std::string_view_literals;

bool ws(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
bool eol(char ch) { return ch == '\r' || ch == '\n'; }

struct Naive {
    std::string_view text;

    template <class Pred>
    std::size_t next(std::size_t p, Pred pred) const {
        while (p < text.size() && !pred(text[p])) ++p;
        return p;
    }
    std::size_t next_ws(std::size_t p) const { return next(p, ws); }
    std::size_t next_non_ws(std::size_t p) const { return next(p, [](char ch) { return !ws(ch); }); }
    std::size_t next_eol(std::size_t p) const { return next(p, eol); }
    std::size_t next_close(std::size_t p) const { return next(p, [](char ch) { return ch == '}'; }); }

    bool word_start(std::size_t p) const { return !ws(text[p]) && (p == 0 || ws(text[p - 1])); }
    bool line_start(std::size_t p) const {
        if (!word_start(p)) return false;
        for (std::size_t i = p; i-- > 0 && ws(text[i]);) {
            if (eol(text[i])) return true;
        }
        return p == 0 || std::all_of(text.begin(), text.begin() + p, ws);
    }
    bool second_word(std::size_t p) const {
        if (!word_start(p)) return false;
        std::size_t i = p;
        while (i > 0 && ws(text[i - 1])) --i;        // the white space before
        if (i == 0) return false;
        while (i > 0 && !ws(text[i - 1])) --i;       // the word before
        return line_start(i);
    }
    bool flagged(std::size_t p) const {
        const std::size_t n = text.size();
        if (p + LineScanner::kFlaggedTail >= n) return true;
        if (text[p] == '{') return line_start(p) || second_word(p);
        if ((text[p] != 'l' && text[p] != 'a') || !line_start(p)) return false;
        if (p % 64 == 63) return true;  // the next byte is in the next block
        return p + 1 < n && (text[p + 1] == 't' || text[p + 1] == 'u');
    }
    std::size_t next_flagged(std::size_t p, std::size_t& last_eol) const {
        for (; p < text.size() && !flagged(p); ++p) {
            if (eol(text[p])) last_eol = p;
        }
        return p;
    }
};

// A copy of `text` in a buffer of its exact size.
struct Exact {
    explicit Exact(std::string_view text) : bytes(new char[text.size() + (text.empty() ? 1 : 0)]), size(text.size()) {
        if (!text.empty()) std::memcpy(bytes.get(), text.data(), text.size());
    }
    std::string_view view() const { return {bytes.get(), size}; }
    std::unique_ptr<char[]> bytes;
    std::size_t size;
};

std::vector<ScanIsa> available() {
    std::vector<ScanIsa> out;
    for (ScanIsa isa : {ScanIsa::Portable, ScanIsa::Sse2, ScanIsa::Avx2}) {
        if (block_classifier(isa) != nullptr) out.push_back(isa);
    }
    return out;
}

const char* isa_name(ScanIsa isa) {
    switch (isa) {
        case ScanIsa::Portable:
            return "portable";
        case ScanIsa::Sse2:
            return "sse2";
        case ScanIsa::Avx2:
            return "avx2";
    }
    return "?";
}

// The grammar's special bytes, their look-alikes (vertical tab, form feed,
// NUL, the bytes of U+0085, U+00A0 and U+2028) and the letters of the flags.
constexpr std::string_view kAlphabet = "  \t\r\n\n}{ltaux\v\f\0\xc2\x85\xa0\xe2\x80\xa8"sv;

std::string random_text(std::mt19937& rng, std::size_t size) {
    std::string text(size, ' ');
    for (char& ch : text) ch = kAlphabet[rng() % kAlphabet.size()];
    return text;
}

constexpr std::size_t kSizes[] = {0,   1,   2,   3,   11,  12,  13,  31,  32,  33,  63,   64,   65,   100,
                                  127, 128, 129, 191, 192, 193, 511, 512, 513, 575, 576, 577, 1023, 1024,
                                  1025, 1600, 2111, 3100};

class Scan : public ::testing::TestWithParam<ScanIsa> {};

TEST_P(Scan, SearchesAgreeWithByteByByteOnesFromEveryPosition) {
    std::mt19937 rng(1);
    for (std::size_t size : kSizes) {
        for (int round = 0; round < 3; ++round) {
            const Exact text(random_text(rng, size));
            SCOPED_TRACE("size " + std::to_string(size));
            const Naive naive{text.view()};
            LineScanner scan(text.view(), block_classifier(GetParam()));
            // Forward, then backwards, so the window moves both ways.
            std::vector<std::size_t> order;
            for (std::size_t p = 0; p <= size; ++p) order.push_back(p);
            for (std::size_t p = size + 1; p-- > 0;) order.push_back(p);
            for (std::size_t p : order) {
                ASSERT_EQ(scan.next_ws(p), naive.next_ws(p)) << "at " << p;
                ASSERT_EQ(scan.next_non_ws(p), naive.next_non_ws(p)) << "at " << p;
                bool eol_between = false;
                ASSERT_EQ(scan.next_non_ws(p, eol_between), naive.next_non_ws(p)) << "at " << p;
                ASSERT_EQ(eol_between, naive.next_eol(p) < naive.next_non_ws(p)) << "at " << p;
                ASSERT_EQ(scan.next_eol(p), naive.next_eol(p)) << "at " << p;
                ASSERT_EQ(scan.next_close(p), naive.next_close(p)) << "at " << p;
                // After a jump the flags are a superset: never a later one.
                std::size_t got_eol = 7777, want_eol = 7777;
                const std::size_t got = scan.next_flagged(p, got_eol);
                ASSERT_LE(got, naive.next_flagged(p, want_eol)) << "at " << p;
                ASSERT_GE(got, std::min(p, size)) << "at " << p;
                want_eol = 7777;
                for (std::size_t i = p; i < got; ++i) {
                    if (eol(text.view()[i])) want_eol = i;
                }
                ASSERT_EQ(got_eol, want_eol) << "at " << p;
            }
        }
    }
}

// Walking from flag to flag, as the parser does, moves the window only
// forward, block after block: the flags are exact.
TEST_P(Scan, FlagsAreExactWhenWalkedForward) {
    std::mt19937 rng(4);
    for (std::size_t size : kSizes) {
        for (int round = 0; round < 3; ++round) {
            const Exact text(random_text(rng, size));
            SCOPED_TRACE("size " + std::to_string(size));
            const Naive naive{text.view()};
            LineScanner scan(text.view(), block_classifier(GetParam()));
            for (std::size_t p = 0; p < size;) {
                std::size_t got_eol = 7777, want_eol = 7777;
                const std::size_t got = scan.next_flagged(p, got_eol);
                ASSERT_EQ(got, naive.next_flagged(p, want_eol)) << "from " << p;
                ASSERT_EQ(got_eol, want_eol) << "from " << p;
                p = got + 1;
            }
        }
    }
}

// Runs of one byte: the searches cross many blocks and windows at once.
TEST_P(Scan, LongRunsEndAtTheRightByte) {
    for (std::size_t size : {64u, 700u, 4096u, 5000u}) {
        for (char fill : {' ', 'x'}) {
            std::string s(size, fill);
            s[size - 1] = fill == ' ' ? '}' : '\n';
            const Exact text(s);
            LineScanner scan(text.view(), block_classifier(GetParam()));
            SCOPED_TRACE(std::string("fill '") + fill + "', size " + std::to_string(size));
            if (fill == ' ') {
                EXPECT_EQ(scan.next_non_ws(0), size - 1);
                EXPECT_EQ(scan.next_close(0), size - 1);
                EXPECT_EQ(scan.next_eol(0), size);
            } else {
                EXPECT_EQ(scan.next_ws(0), size - 1);
                EXPECT_EQ(scan.next_eol(0), size - 1);
                EXPECT_EQ(scan.next_close(0), size);
            }
        }
    }
}

// Every byte value in every place of a block: the classifier's masks are the
// portable one's.
TEST_P(Scan, MasksMatchThePortableClassifier) {
    std::mt19937 rng(2);
    std::vector<char> blocks(64 * 40);
    for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<char>(i < 256 * 4 ? i % 256 : rng());
    for (int bits = 0; bits < 8; ++bits) {
        const Carries in{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        Carries want_carries = in, got_carries = in;
        std::vector<BlockMasks> want(40), got(40);
        block_classifier(ScanIsa::Portable)(blocks.data(), 40, want_carries, want.data());
        block_classifier(GetParam())(blocks.data(), 40, got_carries, got.data());
        for (std::size_t i = 0; i < 40; ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            EXPECT_EQ(got[i].ws, want[i].ws);
            EXPECT_EQ(got[i].eol, want[i].eol);
            EXPECT_EQ(got[i].close, want[i].close);
            EXPECT_EQ(got[i].flagged, want[i].flagged);
        }
        EXPECT_EQ(got_carries.ws_before, want_carries.ws_before);
        EXPECT_EQ(got_carries.line, want_carries.line);
        EXPECT_EQ(got_carries.second_word, want_carries.second_word);
    }
}

struct FlagCase {
    const char* name;
    std::string_view text;
    std::size_t first_flag;  // from position 0
};

constexpr std::size_t kPadded = 80;
// Nothing is flagged before the flagged tail of the padded text.
constexpr std::size_t kOnlyTail = kPadded - LineScanner::kFlaggedTail;

// Which words are flagged: a "{" word that is a line's first or second word,
// and a line's first word that begins with "l" or "a" followed by "t" or "u".
// Each text is padded with blanks to kPadded bytes.
constexpr FlagCase kFlagCases[] = {
    {"second_word_brace", "x {", 2},
    {"first_word_brace", "{ a }", 0},
    {"first_word_brace_on_a_later_line", "x y\n  {", 6},
    {"third_word_brace_is_not", "x y { z {\n  w {", 14},
    {"brace_after_a_one_word_line_is_the_next_line_s_first", "x\n{", 2},
    {"blank_lines_keep_the_line_start", "x\n  \t\n y {", 9},
    {"ltm_at_a_line_start", "x\nltm pool p", 2},
    {"ltm_after_blanks_at_the_text_start", "  ltm", 2},
    {"auth_after_a_line_end_and_a_tab", "x\n\tauth partition", 3},
    {"auth_as_a_second_word_is_not", "x\tauth partition {", kOnlyTail},
    {"at_and_lu_are_flagged_too", "x\nat\nlu", 2},
    {"la_al_and_their_longer_words_are_not", "la\nal\nalarm-on-match\nlast-update\nx {", 35},
    {"inside_a_word_is_not", "xltm x{ y {", kOnlyTail},
    {"after_a_vertical_tab_is_not", "x\vltm {", 6},
    {"after_a_no_break_space_is_not", "x\xc2\xa0ltm {", 7},
    {"after_a_line_end_lf_cr", "x\r\n\rltm", 4},
};

// The table states the rule by hand; the byte-by-byte answers agree with it.
TEST_P(Scan, FlagsOfNamedTexts) {
    for (const FlagCase& c : kFlagCases) {
        SCOPED_TRACE(c.name);
        std::string padded(c.text);
        padded.resize(kPadded, ' ');
        const Exact text(padded);
        LineScanner scan(text.view(), block_classifier(GetParam()));
        std::size_t last_eol = 0, naive_eol = 0;
        EXPECT_EQ(scan.next_flagged(0, last_eol), c.first_flag);
        EXPECT_EQ(Naive{text.view()}.next_flagged(0, naive_eol), c.first_flag);
    }
}

INSTANTIATE_TEST_SUITE_P(Corvane, Scan, ::testing::ValuesIn(available()),
                         [](const ::testing::TestParamInfo<ScanIsa>& p) { return isa_name(p.param); });

TEST(LineScanner, WordStartingInTheLastByteOfABlockIsFlaggedByItsFirstLetter) {
    for (char next : {'t', 'x', ' '}) {
        std::string s(62, ' ');
        s += '\n';
        s += 'l';
        s += next;
        s.resize(128, ' ');
        const Exact text(s);
        LineScanner scan(text.view());
        std::size_t last_eol = 0;
        EXPECT_EQ(scan.next_flagged(0, last_eol), 63u);
    }
}

TEST(LineScanner, LastBytesOfTheTextAreFlagged) {
    for (std::size_t size : {1u, 12u, 13u, 64u, 75u, 76u, 77u, 200u}) {
        const Exact text(std::string(size, 'x'));
        LineScanner scan(text.view());
        std::size_t last_eol = 0;
        SCOPED_TRACE(size);
        EXPECT_EQ(scan.next_flagged(0, last_eol), size > 12 ? size - 12 : 0);
    }
}

}  // namespace
}  // namespace corvane::detail
