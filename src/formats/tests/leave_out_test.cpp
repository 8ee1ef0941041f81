// The write rules, as one table of records and the keys written for them,
// checked against the top-level keys of every text format at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "samples.hpp"

namespace vantrel {
namespace {

using Keys = std::vector<std::string>;

// Keys of the outermost object of compact JSON, in order.
Keys json_keys(const std::string& s) {
    // Scans the text once, counting the depth of braces and brackets. A string counts as a key
    // only when it sits at depth 1 and comes right after the opening brace or a depth-1 comma. For
    // example, {"a":1,"b":{"c":2}} gives a and b; c is at depth 2, so it is skipped. Whitespace is
    // not skipped, so only compact output is read correctly.
    Keys keys;
    int depth = 0;
    bool expect_key = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            std::string text;
            // Reads up to the closing quote. A backslash makes the next character be taken as it
            // stands, so an escaped quote does not end the string.
            for (++i; s[i] != '"'; ++i) {
                if (s[i] == '\\') ++i;
                text += s[i];
            }
            if (depth == 1 && expect_key) keys.push_back(text);
            // Cleared after every string so that a string value that follows a key at depth 1 is
            // not taken for the next key.
            expect_key = false;
        } else if (c == '{' || c == '[') {
            ++depth;
            // Only opening the outermost container arms the key flag. Opening a nested one clears
            // it, and it stays cleared until the next comma back at depth 1.
            expect_key = depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            // Members of the outer object are separated by depth-1 commas; commas inside nested
            // values are deeper and are ignored.
            expect_key = true;
        }
    }
    return keys;
}

// Keys at column 0 of a block YAML document, in order.
Keys yaml_keys(const std::string& s) {
    // Lines indented by a space are nested content, and lines starting with '-' are list items, so
    // both are left out. Every other line is cut at its first colon. A line without a colon is
    // kept whole, because find gives npos.
    Keys keys;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != ' ' && line[0] != '-') keys.push_back(line.substr(0, line.find(':')));
    return keys;
}

// Keys of the root table of a TOML document: its value lines and the first
// element of each section path, in order of appearance.
Keys toml_keys(const std::string& s) {
    // Top-level value lines appear before the first section header; after that, key lines belong
    // to a section and are not counted. Sections add only the first element of their path.
    Keys keys;
    std::istringstream in(s);
    std::string line;
    bool root = true;
    while (std::getline(in, line)) {
        // Skips empty lines, indented lines and lines that start with a closing bracket; none of
        // these name a root key.
        if (line.empty() || line[0] == ' ' || line[0] == ']') continue;
        if (line[0] == '[') {
            root = false;
            std::string path = line.substr(line.find_first_not_of('['));
            std::string first = path.substr(0, path.find_first_of(".]"));
            // Array-of-tables headers repeat once for each element, so a first path element is
            // added only the first time it is seen.
            if (std::find(keys.begin(), keys.end(), first) == keys.end()) keys.push_back(first);
        } else if (root) {
            // A root value line has the form "key = value"; the key is the text before " = ".
            keys.push_back(line.substr(0, line.find(" = ")));
        }
    }
    return keys;
}

// Splits only the first line on commas; if there is no newline, the whole text is the header.
Keys csv_header(const std::string& s) {
    Keys keys;
    std::istringstream in(s.substr(0, s.find('\n')));
    std::string field;
    while (std::getline(in, field, ',')) keys.push_back(field);
    return keys;
}

// One record's output from all four writers, filled in by write_all and compared key by key in the
// test.
struct Written {
    std::string json, yaml, toml;
    std::optional<std::string> csv;  // nothing when refused
};

template <class R>
Written write_all(const R& r) {
    return {samples::json(r), samples::yaml(r), samples::toml(r), samples::csv(r)};
}

// The record is captured by copy, and change runs on that copy only when the closure is called, so
// building the table writes nothing. mutable lets change edit the captured copy.
template <class R, class F>
std::function<Written()> with(R rec, F change) {
    return [rec, change]() mutable {
        change(rec);
        return write_all(rec);
    };
}

// Each field is set to the value the keyed reader gives when its key is absent, as the reader
// tests check, so the "parser defaults" case expects only "name".
PoolMember member() { return PoolMember{"m", "", 0, "", "", {"disabled", "none"}, "default", 1}; }
// Uses the reader defaults for lb_mode ("round-robin"), partition ("Common") and
// min_active_members (0), so only "name" is expected.
Pool pool() { return Pool{"p", {}, "", "", 0, "round-robin", "Common"}; }

// Keys that every virtual case expects, whatever the field values. They are always written, even
// for a default Virtual.
const Keys kVirtualAlways = {"name", "destination", "ip-protocol", "mask", "translate_address", "translate_port",
                             "source"};

// Walks the full written order and keeps the always-written keys plus the one given key, so the
// result keeps writer order. For example, "description" gives name, destination, description,
// ip-protocol, mask, translate_address, translate_port, source.
Keys virtual_with(std::string key) {
    static const Keys order = {"name", "destination", "description", "partition", "ip-protocol", "creation-time",
                               "last-modified-time", "profiles", "persist", "fallback-persistence", "mask", "pool",
                               "source-address-translation", "translate_address", "translate_port", "vlans",
                               "vlans_enabled", "source", "disabled", "rules", "policies", "fw_enforced_policy",
                               "security_log_profiles"};
    Keys keys;
    for (const auto& k : order)
        if (k == key || std::find(kVirtualAlways.begin(), kVirtualAlways.end(), k) != kVirtualAlways.end())
            keys.push_back(k);
    return keys;
}

struct Case {
    const char* name;
    std::function<Written()> write;
    Keys keys;
};

std::vector<Case> cases() {
    // Byte strings for the characters named in the case labels, used to check which characters the
    // writers treat as blank.
    const std::string nbsp = "\xc2\xa0", zwsp = "\xe2\x80\x8b", dotless = "d\xc4\xb1sabled";
    auto v = [](auto f) { return with(Virtual{}, f); };
    auto m = [](auto f) { return with(member(), f); };
    auto p = [](auto f) { return with(pool(), f); };
    // Reading the expectations together: a text made only of blanks, including U+00A0, is left
    // out, but U+200B counts as content. Empty timestamps and policy names are still written.
    // lb_mode and partition are left out when they match the default after trimming and ignoring
    // case, but not for near-spellings. A member monitor is left out when it is blank, empty or
    // "default" in any case. fqdn is left out only on an exact match.
    return {
        {"virtual: all empty", v([](Virtual&) {}), kVirtualAlways},
        {"virtual: blank description", v([](Virtual& x) { x.description = " \t "; }), kVirtualAlways},
        {"virtual: description of U+00A0", v([&](Virtual& x) { x.description = nbsp; }), kVirtualAlways},
        {"virtual: description of U+200B", v([&](Virtual& x) { x.description = zwsp; }), virtual_with("description")},
        {"virtual: description with blanks", v([](Virtual& x) { x.description = " d "; }), virtual_with("description")},
        {"virtual: blank partition", v([](Virtual& x) { x.partition = "\n"; }), kVirtualAlways},
        {"virtual: empty creation time", v([](Virtual& x) { x.creation_time = ""; }), virtual_with("creation-time")},
        {"virtual: empty last-modified time", v([](Virtual& x) { x.last_modified_time = ""; }),
         virtual_with("last-modified-time")},
        {"virtual: empty fallback", v([](Virtual& x) { x.fallback_persistance = ""; }),
         virtual_with("fallback-persistence")},
        {"virtual: empty fw policy", v([](Virtual& x) { x.fw_enforced_policy = ""; }),
         virtual_with("fw_enforced_policy")},
        {"virtual: persist", v([](Virtual& x) { x.persist = Persistence{"c", std::nullopt}; }), virtual_with("persist")},
        {"virtual: blank pool", v([](Virtual& x) { x.pool = "  "; }), kVirtualAlways},
        {"virtual: snat of blanks", v([](Virtual& x) { x.snat = Snat{" ", "  "}; }), kVirtualAlways},
        {"virtual: snat pool only", v([](Virtual& x) { x.snat = Snat{"", "p"}; }),
         virtual_with("source-address-translation")},
        {"virtual: snat type only", v([](Virtual& x) { x.snat = Snat{"t", ""}; }),
         virtual_with("source-address-translation")},
        {"virtual: profiles", v([](Virtual& x) { x.profiles = {Profile{"a", std::nullopt}}; }), virtual_with("profiles")},
        {"virtual: vlans", v([](Virtual& x) { x.vlans = {""}; }), virtual_with("vlans")},
        {"virtual: vlans enabled", v([](Virtual& x) { x.vlans_enabled = true; }), virtual_with("vlans_enabled")},
        {"virtual: disabled", v([](Virtual& x) { x.disabled = true; }), virtual_with("disabled")},
        {"virtual: rules", v([](Virtual& x) { x.rules = {"r"}; }), virtual_with("rules")},
        {"virtual: policies", v([](Virtual& x) { x.policies = {{"p", {}}}; }), virtual_with("policies")},
        {"virtual: security log profiles", v([](Virtual& x) { x.security_log_profiles = {"s"}; }),
         virtual_with("security_log_profiles")},

        {"profile without context", with(Profile{"a", std::nullopt}, [](Profile&) {}), {"name"}},
        {"profile with empty context", with(Profile{"a", ""}, [](Profile&) {}), {"name", "context"}},
        {"snat with blank pool", with(Snat{"t", "\t"}, [](Snat&) {}), {"type"}},
        {"snat with pool", with(Snat{"", "p"}, [](Snat&) {}), {"type", "pool"}},

        {"pool: parser defaults", p([](Pool&) {}), {"name"}},
        {"pool: members", p([](Pool& x) { x.members = {member()}; }), {"name", "members"}},
        {"pool: ROUND-ROBIN with blanks", p([](Pool& x) { x.lb_mode = " \tROUND-ROBIN "; }), {"name"}},
        {"pool: Round-Robin", p([](Pool& x) { x.lb_mode = "Round-Robin"; }), {"name"}},
        {"pool: empty mode", p([](Pool& x) { x.lb_mode = ""; }), {"name", "load-balancing-mode"}},
        {"pool: blank mode", p([](Pool& x) { x.lb_mode = "  "; }), {"name", "load-balancing-mode"}},
        {"pool: round_robin", p([](Pool& x) { x.lb_mode = "round_robin"; }), {"name", "load-balancing-mode"}},
        {"pool: round-robin with U+2010",
         p([](Pool& x) { x.lb_mode = "round\xe2\x80\x90robin"; }), {"name", "load-balancing-mode"}},
        {"pool: COMMON with blanks", p([](Pool& x) { x.partition = "  COMMON "; }), {"name"}},
        {"pool: empty partition", p([](Pool& x) { x.partition = ""; }), {"name", "partition"}},
        {"pool: /Common", p([](Pool& x) { x.partition = "/Common"; }), {"name", "partition"}},
        {"pool: Common1", p([](Pool& x) { x.partition = "Common1"; }), {"name", "partition"}},
        {"pool: blank monitor and description", p([](Pool& x) { x.monitor = x.description = " "; }), {"name"}},
        {"pool: monitor and description",
         p([](Pool& x) { x.monitor = x.description = "x"; }), {"name", "monitor", "description"}},
        {"pool: min active 1", p([](Pool& x) { x.min_active_members = 1; }), {"name", "min-active-members"}},

        {"member: parser defaults", m([](PoolMember&) {}), {"name"}},
        {"member: ratio 0", m([](PoolMember& x) { x.ratio = 0; }), {"name", "ratio"}},
        {"member: ratio 65535", m([](PoolMember& x) { x.ratio = 65535; }), {"name", "ratio"}},
        {"member: priority group 1", m([](PoolMember& x) { x.priority_group = 1; }), {"name", "priority-group"}},
        {"member: blank destination, session, state",
         m([](PoolMember& x) { x.destination = x.session = x.state = " "; }), {"name"}},
        {"member: destination, session, state",
         m([](PoolMember& x) { x.destination = x.session = x.state = "x"; }),
         {"name", "destination", "session", "state"}},
        {"member: monitor Default", m([](PoolMember& x) { x.monitor = " Default "; }), {"name"}},
        {"member: blank monitor", m([](PoolMember& x) { x.monitor = "  "; }), {"name"}},
        {"member: empty monitor", m([](PoolMember& x) { x.monitor = ""; }), {"name"}},
        {"member: monitor none", m([](PoolMember& x) { x.monitor = "none"; }), {"name", "monitor"}},
        {"member: monitor default plus a word", m([](PoolMember& x) { x.monitor = "default x"; }),
         {"name", "monitor"}},
        // "fqdn" is left out only when it is exactly the default a reader gives
        // back, so no FQDN setting is lost on the way through a format.
        {"member: fqdn enabled with empty name", m([](PoolMember& x) { x.fqdn = {"enabled", ""}; }),
         {"name", "fqdn"}},
        {"member: fqdn disabled with a name", m([](PoolMember& x) { x.fqdn = {"disabled", "host"}; }),
         {"name", "fqdn"}},
        {"member: fqdn Disabled", m([](PoolMember& x) { x.fqdn = {"Disabled", "none"}; }), {"name", "fqdn"}},
        {"member: fqdn blank autopopulate", m([](PoolMember& x) { x.fqdn = {" ", "none"}; }), {"name", "fqdn"}},
        {"member: fqdn with dotless i", m([&](PoolMember& x) { x.fqdn = {dotless, "none"}; }), {"name", "fqdn"}},

        {"member fqdn of empty texts", with(MemberFqdn{"", ""}, [](MemberFqdn&) {}), {"autopopulate", "name"}},
        {"partition: route domain 0, blank description", with(Partition{"P", 0, "  "}, [](Partition&) {}),
         {"name", "default-route-domain"}},
        {"partition: description", with(Partition{"P", 0, "d"}, [](Partition&) {}),
         {"name", "default-route-domain", "description"}},
        {"data group: empty", with(DataGroup{}, [](DataGroup&) {}), {"name", "records", "type"}},
        {"data group: description of one blank", with(DataGroup{"", {}, " ", ""}, [](DataGroup&) {}),
         {"name", "records", "description", "type"}},
        {"snat pool: empty", with(SnatPool{}, [](SnatPool&) {}), {"name", "members"}},
        {"snat pool: partition of one blank", with(SnatPool{"", {}, " "}, [](SnatPool&) {}),
         {"name", "members", "partition"}},
        {"ltm: empty", with(LTM{}, [](LTM&) {}),
         {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups"}},
        {"ltm: sample", with(samples::small_ltm(), [](LTM&) {}),
         {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups"}},
    };
}

TEST(WriteRules, SameKeysInEveryFormat) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        // Each case runs its writes once, here, so all four checks below look at the same output.
        const Written w = c.write();
        EXPECT_EQ(json_keys(w.json), c.keys) << w.json;
        EXPECT_EQ(yaml_keys(w.yaml), c.keys) << w.yaml;
        // TOML writes value lines before sections, so only the set is shared.
        const Keys toml = toml_keys(w.toml);
        // Comparing sets drops both order and duplicates; the other formats must match the
        // expected list exactly, in order.
        EXPECT_EQ(std::set<std::string>(toml.begin(), toml.end()), std::set<std::string>(c.keys.begin(), c.keys.end()))
            << w.toml;
        // CSV may refuse a record. Then only the other three formats are checked; when CSV is
        // written, its header row must match in order.
        if (w.csv) {
            EXPECT_EQ(csv_header(*w.csv), c.keys) << *w.csv;
        }
    }
}

}  // namespace
}  // namespace vantrel
