// The parsers whose work is counted, and the families of texts built to make
// them read a stretch again and again: one list of each, for the bound and
// growth tests, the work probe, the fuzzer, the search for slow shapes and
// the differential tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/data_group.hpp"
#include "corvane/destination.hpp"
#include "corvane/ltm.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"

namespace corvane::counted {

struct Parser {
    const char* name;  // as the work probe prints it
    const char* head;  // what makes it read past its first line
    // Parses `text` and tells whether it read; `held`, when given, is called
    // with `arg` while the result is still held (the work probe measures the
    // memory a parse holds beyond its result).
    bool (*parse_with)(std::string_view text, void (*held)(void*), void* arg);

    bool parse(std::string_view text) const { return parse_with(text, nullptr, nullptr); }
};

template <class Result>
bool held_while(const Result& result, void (*held)(void*), void* arg) {
    if (held != nullptr) held(arg);
    return result.ok();
}

inline const std::vector<Parser>& parsers() {
    using Held = void (*)(void*);
    static const std::vector<Parser> all = {
        {"ltm", "", [](std::string_view t, Held h, void* a) { return held_while(LTM::parse(t), h, a); }},
        {"virtual", "ltm virtual /Common/v {\n",
         [](std::string_view t, Held h, void* a) { return held_while(Virtual::parse(t), h, a); }},
        {"pool", "ltm pool /Common/p {\n",
         [](std::string_view t, Held h, void* a) { return held_while(Pool::parse(t), h, a); }},
        {"member", "/Common/m:80 {\n",
         [](std::string_view t, Held h, void* a) { return held_while(PoolMember::parse(t), h, a); }},
        {"fqdn", "fqdn {\n",
         [](std::string_view t, Held h, void* a) { return held_while(MemberFqdn::parse(t), h, a); }},
        {"snatpool", "ltm snatpool /Common/s {\n",
         [](std::string_view t, Held h, void* a) { return held_while(SnatPool::parse(t), h, a); }},
        {"datagroup", "ltm data-group internal /Common/d {\n",
         [](std::string_view t, Held h, void* a) { return held_while(DataGroup::parse(t), h, a); }},
        {"partition", "auth partition p {\n",
         [](std::string_view t, Held h, void* a) { return held_while(Partition::parse(t), h, a); }},
        {"destination", "/Common/",
         [](std::string_view t, Held h, void* a) { return held_while(parse_destination(t), h, a); }},
    };
    return all;
}

// A head, a unit repeated up to a size, a tail; with `fill`, the unit takes
// half the size and the fill, after the tail, the other half, and `end`
// follows it.
struct Family {
    const char* name;
    std::string head, unit, tail, fill;
    std::string end = "\n";

    std::string text(std::size_t size) const {
        const std::size_t units = fill.empty() ? size : size / 2;
        std::string out = head;
        while (out.size() + unit.size() + tail.size() <= units || out.size() == head.size()) out += unit;
        out += tail;
        if (!fill.empty()) {
            while (out.size() < size) out += fill;
            out += end;
        }
        return out;
    }
};

// The texts that took time in the square of their length at some point, and
// a few of the catalogue's shapes.
inline const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {"numbers on one line", "", "ltm pool p { min-active-members x } ", "\n", ""},
        {"member ratios on one line", "ltm pool p {\n members {\n", "m { ratio x } ", "\n }\n}\n", ""},
        {"member ratios too large", "ltm pool p {\n members {\n", "m { ratio 70000 } ", "\n", ""},
        {"profile contexts on one line", "ltm virtual v {\n profiles {\n", "p { context x } ", "\n", ""},
        {"items in one word", "ltm virtual /Common/v {\n  ", "x{}y{}", "\n}\n", ""},
        {"member names in one word", "ltm pool p {\n members {\n", "m{}", "\n", ""},
        {"data-group keys in one word", "ltm data-group internal d {\n records {\n", "k{}", "\n", ""},
        {"word lists in one word", "", "{}", "\n", ""},
        {"a failing element after lists", "", "ltm virtual v {\nrules {\n", "ltm virtual v {\nrules { a }\n{", "x"},
        {"a failing element after blanks", "", "ltm virtual v {\nprofiles {\n",
         "ltm virtual v {\nprofiles { a { } }\n{", " "},
        {"unclosed headers", "", "ltm virtual a {\n", "}\n", ""},
        {"unclosed word lists", "", "ltm virtual a { vlans {\n", "}\n", ""},
        {"one brace a line", "", "{\n", "", ""},
        {"all kinds in turn", "",
         "ltm virtual a {\nltm pool a {\nltm snatpool a {\nltm data-group internal a {\nauth partition a { x {\n",
         "}\n", ""},
        {"members of members", "", "ltm pool a {\n members {\n m {\n", "}\n", ""},
        {"records left open", "", "ltm data-group internal a {\n records {\n k {\n", "}\n", ""},
        // The exact reading of an object that read backtracked without the
        // memo: every "members" tried reads a member's items to the end.
        {"members keywords after blocks", "ltm pool p {\n", "{}members\n", "}", ""},
        // A member whose name is all Unicode white space, reached by every
        // pool tried before it.
        {"a long blank name after open members", "", "ltm pool p { members { m { fqdn {\n", "x y }\n}\n",
         "\xe3\x80\x80", " {\n}\n"},
        // Chains that fail, each keeping an error.
        {"failing skipped blocks", "", "ltm virtual v {\nx { y }\nx { y }\nx { y }\n", "{", ""},
        {"long destinations", "", "1.2.3.4", "", ""},
    };
    return all;
}

}  // namespace corvane::counted
