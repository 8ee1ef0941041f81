// Bad input of every kind gives an error or a partial result: never a crash
// and never a hang. Sizes are kept small enough for the sanitizer build; the
// inputs are shaped so that a parser that retried work would go quadratic.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "corvane/corvane.hpp"

namespace corvane {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Runs every entry point over `text`; the whole-configuration parser must
// succeed. Error texts are built too, since they quote the input.
void run_all(std::string_view text) {
    auto ltm = LTM::parse(text);
    ASSERT_TRUE(ltm.ok()) << format_parse_error(ltm.error());
    auto check = [](const auto& r) {
        if (!r.ok()) {
            EXPECT_FALSE(format_parse_error(r.error()).empty());
        }
    };
    check(Virtual::parse(text));
    check(Pool::parse(text));
    check(SnatPool::parse(text));
    check(DataGroup::parse(text));
    check(Partition::parse(text));
    check(parse_destination(text));
    (void)match_ltm_path(text);
    (void)LtmPath::make(text).name();
}

TEST(Robustness, BinaryNoise) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        std::string text(1 << 18, '\0');
        for (auto& ch : text) ch = static_cast<char>(rng());
        SCOPED_TRACE(round);
        run_all(text);
    }
    // Noise made of the grammar's own characters.
    const char alphabet[] = "{}{} \n\t\r\"ltm virtual pool snatpool members auth partition 0123:%/";
    std::string text(1 << 19, ' ');
    for (auto& ch : text) ch = alphabet[rng() % (sizeof alphabet - 1)];
    run_all(text);
}

TEST(Robustness, TenMegabyteLines) {
    const std::size_t n = 10u << 20;
    run_all(std::string(n, 'a'));
    run_all(std::string(n, ' '));
    run_all("ltm virtual v {\n" + repeat("a{", n / 2));
    run_all("ltm pool p {\n members {\n" + repeat("a ", n / 2));
    run_all("ltm virtual v {\n description " + std::string(n, 'x') + "\n}");
    auto r = LTM::parse("ltm pool p {\n description " + std::string(n, 'x') + "\n}\n");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().pools.size(), 1u);
    EXPECT_EQ(r.value().pools[0].description.size(), n);
}

TEST(Robustness, DeeplyRepeatedOpeningBraces) {
    run_all(std::string(4u << 20, '{'));
    run_all(repeat("{\n", 1u << 20));
    run_all(repeat("{ ", 1u << 20));
    run_all(repeat("a {\n", 1u << 19));
    run_all("ltm virtual v {\n" + repeat("{\n", 1u << 19));
    run_all("ltm virtual v {\n" + repeat("x {\n", 1u << 19));
    run_all("ltm pool p {\n" + repeat("members {\n", 1u << 18));
}

TEST(Robustness, UnbalancedBraces) {
    run_all(repeat("}\n", 1u << 20));
    run_all(std::string(1u << 20, '}'));
    // Every block left open: each header's parse would run to the end.
    run_all(repeat("ltm virtual v {\n    a {\n        b\n    }\n", 1u << 15));
    run_all(repeat("ltm pool p {\n    members {\n        m {\n            address 1\n        }\n", 1u << 15));
    run_all(repeat("ltm snatpool s {\n    members {\n        a\n    }\n", 1u << 15));
    run_all(repeat("ltm data-group internal d {\n    records {\n        k {\n            data v\n        }\n", 1u << 15));
    run_all(repeat("auth partition p {\n    description d\n", 1u << 15));
    // Repeated openers of known properties inside one open block.
    run_all("ltm virtual v {\n" + repeat("profiles {\n}\n", 1u << 16));
    run_all("ltm virtual v {\n" + repeat("policies {\n a {\n }\n", 1u << 16));
    run_all("ltm virtual v {\n" + repeat("source-address-translation {\n a b\n", 1u << 16));
    run_all("ltm virtual v {\n" + repeat("rules {\n a\n", 1u << 16));
    run_all("ltm virtual v {\n" + repeat("persist {\n c {\n default yes\n", 1u << 16));
    run_all("ltm pool p {\n" + repeat("members {\n m {\n address a\n }\n", 1u << 16));
    run_all("ltm pool p {\n members {\n" + repeat("m {\n fqdn {\n name x\n", 1u << 16));
}

TEST(Robustness, RealisticTextWithBracesRemoved) {
    std::string block =
        "ltm virtual /Common/vs {\n    destination /Common/10.0.0.1:80\n    profiles {\n        /Common/http { }\n"
        "    }\n    rules {\n        /Common/r\n    }\n}\n"
        "ltm pool /Common/p {\n    members {\n        /Common/10.0.0.1:80 {\n            address 10.0.0.1\n        }\n"
        "    }\n}\n"
        "ltm rule /Common/r {\non request {\n    if { [x] } {\n        drop\n    }\n}\n}\n";
    std::string text = repeat(block, 1u << 12);
    std::mt19937 rng(11);
    std::string every_close_gone, some_close_gone, extra_open;
    for (char ch : text) {
        if (ch != '}') every_close_gone += ch;
        if (ch != '}' || rng() % 4 != 0) some_close_gone += ch;
        extra_open += ch;
        if (ch == '\n' && rng() % 16 == 0) extra_open += "{\n";
    }
    run_all(every_close_gone);
    run_all(some_close_gone);
    run_all(extra_open);
}

}  // namespace
}  // namespace corvane
