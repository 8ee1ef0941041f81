// The parsers against the reference (the earlier parsers, kept in
// tests/reference): identical records, rest and errors on the example, its
// line-ending and white-space variants with every prefix and suffix,
// generated texts, spliced lines, noise and repeated units. Mostly the whole-configuration
// parser; the single-object parsers run on every suffix of the example and on
// half of the generated texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/parse_result.hpp"
#include "ltm_compare.hpp"
#include "work/counted.hpp"

namespace corvane {
namespace {

using namespace std::string_view_literals;

enum class Also { Nothing, Sink, Objects };

// Compares the whole-configuration parsers on a copy of `text` in a buffer of
// exactly its size, so that the sanitizers see any read past its end; also
// the overload with a sink, or the single-object parsers.
void expect_same(std::string_view text, Also also = Also::Sink) {
    std::unique_ptr<char[]> buffer(new char[text.size() == 0 ? 1 : text.size()]);
    if (!text.empty()) std::memcpy(buffer.get(), text.data(), text.size());
    const std::string_view copy(buffer.get(), text.size());
    std::string difference = reference::ltm_difference(copy, also == Also::Sink);
    if (difference.empty() && also == Also::Objects) difference = reference::object_difference(copy);
    if (!difference.empty()) {
        std::string quoted;
        write_quoted(quoted, text);
        ADD_FAILURE() << difference << "\n  on the text " << quoted;
    }
}

std::string example() {
    std::ifstream in(VANTREL_SOURCE_DIR "/examples/datacenter.conf", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::size_t n = text.find('\n');
        n = n == std::string_view::npos ? text.size() : n + 1;
        out.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return out;
}

// Each line end "\n" replaced by `eol`.
std::string with_line_ends(std::string_view text, std::string_view eol) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') {
            out += eol;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string with_indent_tabs(std::string_view text) {
    std::string out;
    for (std::string_view line : lines_of(text)) {
        while (line.substr(0, 4) == "    ") {
            out += '\t';
            line.remove_prefix(4);
        }
        out += line;
    }
    return out;
}

std::string with_blanks_as_tabs(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch == ' ') ch = '\t';
    }
    return out;
}

// Every line end chosen at random from the ones the grammar knows and some
// it does not.
std::string with_mixed_line_ends(std::string_view text) {
    static constexpr std::string_view kEnds[] = {"\n", "\r\n", "\r", "\n\n", " \n", "\t\r\n", "\n\r", "\r\r\n"};
    std::mt19937 rng(11);
    std::string out;
    for (char ch : text) {
        if (ch == '\n') {
            out += kEnds[rng() % std::size(kEnds)];
        } else {
            out += ch;
        }
    }
    return out;
}

struct Variant {
    const char* name;
    std::string text;
};

std::vector<Variant> example_variants() {
    const std::string text = example();
    std::string without_last_end = text;
    while (!without_last_end.empty() && without_last_end.back() == '\n') without_last_end.pop_back();
    return {
        {"as_written", text},
        {"crlf", with_line_ends(text, "\r\n")},
        {"lone_cr", with_line_ends(text, "\r")},
        {"trailing_blanks", with_line_ends(text, "  \n")},
        {"trailing_tab_and_blank", with_line_ends(text, "\t \r\n")},
        {"blank_lines", with_line_ends(text, "\n \n\t\n")},
        {"indent_tabs", with_indent_tabs(text)},
        {"every_blank_a_tab", with_blanks_as_tabs(text)},
        {"mixed_line_ends", with_mixed_line_ends(text)},
        {"no_final_line_end", without_last_end},
        // Not line ends here: the text becomes one long line.
        {"vertical_tab", with_line_ends(text, "\v")},
        {"form_feed", with_line_ends(text, "\f")},
        {"next_line_u0085", with_line_ends(text, "\xc2\x85")},
        {"line_separator_u2028", with_line_ends(text, "\xe2\x80\xa8")},
        {"lf_then_vertical_tab", with_line_ends(text, "\n\v")},
        {"lf_then_no_break_space", with_line_ends(text, "\n\xc2\xa0")},
    };
}

class ExampleVariant : public ::testing::TestWithParam<Variant> {};

TEST_P(ExampleVariant, WholeTextEveryPrefixAndEverySuffix) {
    const std::string_view text = GetParam().text;
    expect_same(text);
    // The sink overload shares the parser: the whole text is enough for it.
    // Every suffix also starts the single-object parsers at every byte.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        expect_same(text.substr(0, n), Also::Nothing);
        expect_same(text.substr(n), Also::Objects);
        if (::testing::Test::HasFailure()) return;  // one text is enough to look at
    }
}

INSTANTIATE_TEST_SUITE_P(Ltm, ExampleVariant, ::testing::ValuesIn(example_variants()),
                         [](const ::testing::TestParamInfo<Variant>& p) { return std::string(p.param.name); });

// Lines that start, end or nearly start the blocks each alternative reads.
constexpr std::string_view kFragments[] = {
    "ltm virtual /Common/vs {", "ltm virtual-address /Common/10.0.0.1 {", "ltm virtual vs", "ltm virtual",
    "ltm pool /Common/p {", "ltm poolx {", "ltm pool p { }", "ltm pool", "ltm policy /Common/pol {",
    "ltm snatpool /Common/s {", "ltm snatpool s", "ltm snatpool", "ltm snat", "ltm s", "ltm ", "ltm", "lt", "l",
    "ltm data-group internal /Common/dg {", "ltm data-group internal", "ltm data-group external /Common/x {",
    "auth partition P {", "auth partition Common { }", "auth partition", "auth user u {", "auth",
    "ltm rule /Common/r {", "on request {", "if { [request host] is \"\\{x\" } {", "} else {", "}}", "} }",
    "sys global-settings {", "security firewall policy /Common/f {", "net vlan /Common/v {", "rules {", "rule_1 {",
    "0 {", "single", "word", "{", "}", "{ }", "{}", "{ a b }", "{ a b}", "{ \"q w\" }", "{ \"\" }", "{\"a\" }",
    "x { y }", "x {", "x{", "x {}", "x\t{", " }", "\t}", "members {", "members { a b }", "members { /Common/10.0.0.1 }",
    "/Common/10.0.0.1:80 {", "address 10.0.0.1", "session monitor-enabled", "ratio 3", "fqdn {", "name h.example",
    "description \"d { e\"", "description x }", "mask 255.255.255.255", "destination /Common/1.2.3.4:80",
    "profiles {", "/Common/http { }", "context clientside", "persist {", "/Common/cookie {", "default yes",
    "persist none", "policies {", "source-address-translation {", "type automap", "vlans {", "vlans-enabled",
    "disabled", "records {", "k {", "\"k\" {", "data v", "data \"v w\"", "type string", "default-route-domain 3",
    "default-route-domain x", "partition Common", "# comment } with { braces", "key value", "a\tb", "a \t b {",
    "\"quoted { line\"", "\xc2\xa0name {", "\xe2\x80\xa8", "\xc2\x85", "\v", "\f", "\0"sv,
};

constexpr std::string_view kSeparators[] = {"\n", "\n", "\n", "\n", "\r\n", "\r", "\n\n", " \n", "\t\n",
                                            " ",  "\t", "",   "\v", "\f", "\xc2\x85", "\xe2\x80\xa8"};
constexpr std::string_view kIndents[] = {"", "", "", "    ", "        ", "\t", " \t ", "\r", "\n"};

template <std::size_t N>
std::string_view pick(std::mt19937& rng, const std::string_view (&table)[N]) {
    return table[rng() % N];
}

// `lines` random fragments, each indented and followed by a separator.
std::string random_lines(std::mt19937& rng, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += pick(rng, kIndents);
        text += pick(rng, kFragments);
        text += pick(rng, kSeparators);
    }
    return text;
}

TEST(LtmDifferential, GeneratedTexts) {
    std::mt19937 rng(20240917);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_lines(rng, 1 + static_cast<int>(rng() % 24));
        if (rng() % 4 == 0) text.resize(rng() % (text.size() + 1));  // cut anywhere
        expect_same(text, round % 2 == 0 ? Also::Sink : Also::Objects);
        if (HasFailure()) return;
    }
}

// Runs of the example's lines taken from random places, sometimes cut in the
// middle of a line, with random line ends.
TEST(LtmDifferential, SplicedLines) {
    const std::string text = example();
    const std::vector<std::string_view> lines = lines_of(text);
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        std::string out;
        const int pieces = 1 + static_cast<int>(rng() % 6);
        for (int p = 0; p < pieces; ++p) {
            std::size_t from = rng() % lines.size();
            std::size_t count = 1 + rng() % 12;
            for (std::size_t i = from; i < lines.size() && i < from + count; ++i) out += lines[i];
            if (rng() % 3 == 0) out.resize(out.size() - rng() % (lines[from].size() + 1));
        }
        if (rng() % 2 == 0) out = with_line_ends(out, pick(rng, kSeparators));
        expect_same(out);
        if (HasFailure()) return;
    }
}

// Property lines whose first characters are those of several keywords, or of
// a keyword and something else, in every body that reads properties: the
// parsers try only the keywords that can match there, and must read, skip or
// fail as when every keyword is tried in its order.
TEST(LtmDifferential, PropertiesThatShareTheirFirstCharacters) {
    static constexpr std::string_view kLines[] = {
        "pool /Common/p", "pools x", "pool", "po", "policies { }", "policies {\n/p { }\n}", "policiesx { }",
        "profiles { }", "profilesx { }", "persist none", "persist {\n/c {\ndefault yes\n}\n}", "persistx",
        "partition P", "partitionx P", "p", "p x", "fallback-persistence none", "fallback-persistence /f",
        "fw-enforced-policy f", "fx", "f", "source 1", "sourcex", "source-address-translation { type automap }",
        "source-address-translation x", "security-log-profiles { a }", "security-log-profiles x", "se", "s",
        "disabled", "disabledx", "dis", "destination /d", "description d", "desc", "d", "vlans { a }",
        "vlans-enabled", "vlansx", "translate-port enabled", "translate-address enabled", "translate-x",
        "members { }", "members {\nm {\naddress a\n}\n}", "membersx", "min-active-members 2", "min-active-members x",
        "mi", "monitor m", "m", "session s", "state up", "sx", "st", "records { }", "records {\nk {\ndata v\n}\n}",
        "recordsx", "r", "type t", "typex", "t", "x", "{", "}",
    };
    static constexpr std::string_view kBodies[][2] = {
        {"ltm virtual v {\n    ", "\n    mask 1\n}\nltm pool after { }\n"},
        {"ltm pool p {\n    ", "\n    monitor m\n}\n"},
        {"ltm pool p {\n    members {\n        m {\n            ", "\n        }\n    }\n}\n"},
        {"ltm snatpool s {\n    ", "\n}\n"},
        {"ltm data-group internal d {\n    ", "\n    type string\n}\n"},
        {"auth partition P {\n    ", "\n}\n"},
    };
    for (const auto& body : kBodies) {
        for (std::string_view line : kLines) {
            for (std::string_view end : {"\n", " ", ""}) {
                std::string text(body[0]);
                text += line;
                text += end;
                text += body[1];
                expect_same(text, Also::Objects);
                if (HasFailure()) return;
            }
        }
    }
}

// Long texts over the grammar's own characters, where blocks open and close
// at random and many lines start skipped blocks that fail.
TEST(LtmDifferential, GrammarNoise) {
    static constexpr std::string_view kAlphabets[] = {
        "{}{}{} \n\n\t\r\"ab",
        "{} \n\n\n    \t\rxy\"l",
        "ltm virtual pool snatpool data-group internal auth partition members { } \n\r\t\"",
    };
    std::mt19937 rng(3);
    for (std::string_view alphabet : kAlphabets) {
        for (std::size_t size : {64u, 1000u, 40000u}) {
            for (int round = 0; round < 8; ++round) {
                std::string text(size, ' ');
                for (char& ch : text) ch = alphabet[rng() % alphabet.size()];
                expect_same(text);
            }
        }
    }
}

// Words and white space longer than the scanner looks back after a jump
// (past an object or a skipped block), among lines that start blocks: the
// flags there are only a superset, and nothing may depend on them being exact.
TEST(LtmDifferential, LongRunsAroundJumps) {
    std::mt19937 rng(9);
    const std::string runs[] = {std::string(3000, 'y'), std::string(3000, ' '), std::string(1500, '\t'),
                                std::string(1100, 'l') + "tm"};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int pieces = 2 + static_cast<int>(rng() % 10);
        for (int i = 0; i < pieces; ++i) {
            if (rng() % 3 == 0) text += runs[rng() % std::size(runs)];
            text += pick(rng, kIndents);
            text += pick(rng, kFragments);
            text += pick(rng, kSeparators);
        }
        expect_same(text);
        if (HasFailure()) return;
    }
}

std::string repeated(std::string_view unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Units repeated to make a parser read the same stretch again: headers of
// each kind left open, with inner blocks left open (one or two deep) or other
// lines between them, with each line end, closed at the end or not. The
// reference reads such texts in time that grows with their square, so they
// stay short here.
TEST(LtmDifferential, RepeatedOpenHeaders) {
    static constexpr std::string_view kHeaders[] = {"ltm virtual a {", "ltm pool a {", "ltm snatpool a {",
                                                    "ltm data-group internal a {", "auth partition a {"};
    static constexpr std::string_view kInner[] = {
        "", "profiles {", "p {", "policies {", "persist {", "persist p {", "source-address-translation {",
        "vlans {", "rules {", "members {", "m {", "fqdn {", "records {", "k {", "\"k\" {", "x {", "{", "x y {",
        "x y", "ltm pool p {", "}", "description \"d\"", "\"q", "members { m { address 1"};
    static constexpr std::string_view kEnds[] = {"\n", "\r\n", "\r"};
    for (std::string_view header : kHeaders) {
        for (std::string_view inner : kInner) {
            for (std::string_view deeper : {""sv, "m {"sv, "{"sv}) {
                for (std::string_view eol : kEnds) {
                    // The first inner block on the header's line or on the next.
                    for (bool same_line : {false, true}) {
                        if (same_line && inner.empty()) continue;
                        std::string unit(header);
                        if (!inner.empty()) {
                            unit += same_line ? " "sv : eol;
                            unit += ' ';
                            unit += inner;
                        }
                        if (!deeper.empty()) {
                            unit += eol;
                            unit += ' ';
                            unit += deeper;
                        }
                        unit += eol;
                        for (int times : {1, 2, 3, 8, 25}) {
                            const std::string text = repeated(unit, times);
                            expect_same(text, Also::Objects);
                            expect_same(text + "}" + std::string(eol));
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

// Units repeated on one line, with a blank, a tab or nothing between, at the
// top level, in each object's body and in blocks inside them: several
// elements on one line, and many items in one word.
TEST(LtmDifferential, RepeatedOnOneLine) {
    static constexpr std::string_view kUnits[] = {
        "ltm virtual a {", "ltm pool a {", "ltm snatpool a {", "ltm data-group internal a {", "auth partition a {",
        "profiles {", "p {", "policies {", "persist {", "persist p {", "source-address-translation {", "vlans {",
        "rules {", "members {", "m {", "fqdn {", "records {", "k {", "\"k\" {", "x {", "{", "}", "x y {", "x y",
        "vlans { a b }", "description \"d\"", "\"q", "members { m { address 1", "min-active-members x }",
        "m { ratio x }", "m { ratio 70000 }", "m { ratio 5 }", "p { context x }", "x{}y{}", "{}", "{ a }",
        "k { data v }", "default-route-domain 7", "type automap"};
    static constexpr std::string_view kBetween[] = {" ", "\t", ""};
    static constexpr std::string_view kPlaces[] = {
        "", "ltm virtual v {\n", "ltm pool p {\n", "ltm snatpool s {\n", "ltm data-group internal d {\n",
        "auth partition a {\n", "ltm virtual v {\n profiles {\n", "ltm virtual v {\n vlans {\n",
        "ltm pool p {\n members {\n", "ltm pool p {\n members {\n m {\n",
        "ltm data-group internal d {\n records {\n", "/Common/m:80 {\n", "fqdn {\n"};
    for (std::string_view unit : kUnits) {
        for (std::string_view sep : kBetween) {
            for (std::string_view place : kPlaces) {
                for (int times : {1, 2, 5, 20}) {
                    const std::string text = std::string(place) + repeated(std::string(unit) + std::string(sep), times);
                    expect_same(text, Also::Objects);
                    expect_same(text + "\n}\n", Also::Objects);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// The texts that took time in the square of their length before the memo
// kept failures and the scans their ends, at small sizes.
TEST(LtmDifferential, LongLineFamilies) {
    for (int n : {1, 2, 3, 10, 40}) {
        expect_same(repeated("ltm pool p { min-active-members x } ", n));
        expect_same("ltm pool p {\n members {\n" + repeated("m { ratio x } ", n) + "\n }\n}\n", Also::Objects);
        expect_same("ltm pool p {\n members {\n" + repeated("m { ratio 70000 } ", n) + "\n", Also::Objects);
        expect_same("ltm virtual /Common/v {\n  " + repeated("x{}y{}", n) + "\n}\n", Also::Objects);
        expect_same(repeated("{}", n) + "\n");
        expect_same(repeated("ltm virtual v {\nrules {\n", n) + "ltm virtual v {\nrules { a }\n{" +
                    std::string(static_cast<std::size_t>(n) * 10, 'x') + "\n", Also::Objects);
        expect_same(repeated("ltm virtual v {\nvlans {\n", n) + "ltm virtual v {\nvlans { a }\n{" +
                    std::string(static_cast<std::size_t>(n) * 10, ' ') + "\n", Also::Objects);
        if (HasFailure()) return;
    }
}

// The shared hostile families (work/counted.hpp), at sizes where the
// reference, which reads them in time that grows faster than their length,
// is still quick; each with the head of every parser.
TEST(LtmDifferential, CountedFamilies) {
    for (const counted::Family& f : counted::families()) {
        for (std::size_t size : {std::size_t{64}, std::size_t{512}, std::size_t{4096}}) {
            for (const counted::Parser& p : counted::parsers()) {
                expect_same(p.head + f.text(size), Also::Objects);
                if (HasFailure()) return;
            }
        }
    }
}

// Random units of fragments, repeated.
TEST(LtmDifferential, RepeatedRandomUnits) {
    std::mt19937 rng(41);
    for (int round = 0; round < 1500; ++round) {
        const std::string unit = random_lines(rng, 1 + static_cast<int>(rng() % 6));
        std::string text = repeated(unit, 1 + static_cast<int>(rng() % 40));
        if (rng() % 2 == 0) text += "}\n";
        expect_same(text, round % 2 == 0 ? Also::Sink : Also::Objects);
        if (HasFailure()) return;
    }
}

struct Case {
    const char* name;
    std::string_view text;
};

// Texts around the decisions of the top level, each read by both parsers.
constexpr Case kCases[] = {
    {"empty", ""},
    {"white_space_only", " \n\t\r\n  "},
    {"single_word_then_brace_on_a_later_line", "name\n\n   {\n  a\n}\nltm pool p { }\n"},
    {"single_word_then_brace_across_cr", "name\r{\r  a\r}\r"},
    {"brace_line_is_a_word_list", "{ a b }\nltm pool p { }\n"},
    {"brace_line_that_is_not_a_word_list", "{ a b}\nltm pool p { }\n"},
    {"brace_line_then_a_block", "{\n  x\n}\n"},
    {"close_after_a_blank_fails_the_block", "a {\n  x }\nltm pool p { }\n"},
    {"close_after_a_tab_closes_the_block", "a {\n  x\t}\nltm pool p { }\n"},
    {"close_after_blank_and_tab", "a {\n  x \t }\n"},
    {"close_after_tab_then_blanks", "a {\n  x\t  }\n"},
    {"empty_block_body", "a {}ltm pool p { }\n"},
    {"empty_block_body_with_white_space", "a {\n\n}\n"},
    {"block_body_touching_its_close", "a {x}\n"},
    {"nested_opens_close_at_the_first_close", "a {\n b {\n  c {\n   d\n  }\n }\n}\nltm pool p { }\n"},
    {"block_without_close", "a {\n b\n c\n"},
    {"block_without_close_many_openers", "a {\n b {\n c {\n d {\n e"},
    {"many_openers_then_a_failing_close", "a {\n b {\n c {\n d {\n e }\nltm pool p { }\n"},
    {"header_with_several_words", "ltm rule /Common/r {\n  upon X {\n    drop\n  }\n}\nltm pool p { }\n"},
    {"known_keyword_inside_a_skipped_block", "sys x y {\n    ltm pool inner { }\n}\n"},
    {"known_keyword_inside_a_skipped_one_word_block", "x {\n    ltm pool inner { }\n}\n"},
    {"virtual_address_is_not_a_virtual", "ltm virtual-address /Common/1.2.3.4 {\n    address 1.2.3.4\n}\n"},
    {"pool_name_touching_keyword", "ltm poolx {\n}\n"},
    {"snatpool_prefix_at_end", "ltm pool p { }\nltm snat"},
    {"snatpool_prefix_ltm_at_end", "ltm pool p { }\nltm"},
    {"snatpool_prefix_ltm_blank_at_end", "ltm pool p { }\nltm "},
    {"ltm_then_line_end_at_end", "ltm pool p { }\nltm\n"},
    {"snatpool_header_without_brace", "ltm snatpool /Common/s\n"},
    {"snatpool_without_close", "ltm snatpool /Common/s {\n    members {\n        a\n    }\n"},
    {"snatpool_with_unknown_line", "ltm snatpool s {\n    description x\n}\nltm pool p { }\n"},
    {"partition_common_in_skipped_block", "x y {\n auth partition Common { }\n}\n"},
    {"partition_with_bad_route_domain", "auth partition A {\n    default-route-domain x\n}\n"},
    {"auth_without_partition", "auth user u {\n  x\n}\n"},
    {"nul_bytes", "ltm pool a\0b {\n}\n\0\n{\0}\nx\0{\n}\n"sv},
    {"vertical_tab_is_not_white_space", "\vltm pool p { }\n\v{\n}\n"},
    {"form_feed_is_not_white_space", "a\f{\n}\n\fb {\n}\n"},
    {"next_line_is_not_a_line_end", "a {\xc2\x85}\nltm pool p { }\xc2\x85ltm pool q { }\n"},
    {"line_separator_is_not_a_line_end", "a\xe2\x80\xa8{\n x\n}\n"},
    {"no_break_space_name", "ltm pool \xc2\xa0p\xc2\xa0 {\n}\n"},
    {"crlf_block", "a {\r\n  b\r\n}\r\nltm pool p {\r\n}\r\n"},
    {"lone_cr_block", "a {\r  b\r}\rltm pool p {\r}\r"},
    {"close_at_the_very_end", "a {\n b\n}"},
    {"open_at_the_very_end", "a {"},
    {"word_at_the_very_end", "a"},
    {"brace_at_the_very_end", "}"},
    {"quoted_close_in_a_block", "a {\n  \"}\"\n}\n"},
    {"word_holding_braces", "a{b}c {\n x\n}\n"},
    // A list read in a failed object, then in one that reads: the second
    // takes the list's end from the memo and must still get every word (the
    // members of the failed SNAT pool run into the virtual server's vlans).
    {"list_read_again_in_an_object_that_reads",
     "ltm snatpool a { members {\nltm virtual b {\n vlans {\n x y\n }\n destination d\n}\n"},
    // The same for key/value pairs: a member's fqdn block runs into a
    // virtual server's address translation.
    {"pairs_read_again_in_an_object_that_reads",
     "ltm pool a {\n members {\n m {\n fqdn {\nltm virtual b {\n source-address-translation {\n"
     "  type automap }\n destination d\n}\n"},
    {"long_line", "x                                                                                                "
                  "                                            {\n  y\n}\n"},
};

class TopLevelCase : public ::testing::TestWithParam<Case> {};

TEST_P(TopLevelCase, SameAsReference) {
    expect_same(GetParam().text);
    expect_same(GetParam().text, Also::Objects);
}

INSTANTIATE_TEST_SUITE_P(Ltm, TopLevelCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace corvane
