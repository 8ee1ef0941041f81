// TOML record reading: the item dispatch, value kinds, reader defaults and
// the position every error is shown at.
#include <gtest/gtest.h>

#include <string>

#include "formats/formats.hpp"
#include "formats/toml_reader.hpp"

namespace vantrel::toml {
namespace {

// The full error text of reading `text` as R, or "" on success.
template <class R>
std::string error_of(std::string_view text) {
    // Returns read_toml's error text as is: the full display with header, excerpt and carets.
    return formats::read_toml<R>(text).error;
}

template <class R>
R read_ok(std::string_view text) {
    // On failure, the test is marked failed with the error text, but a default R is still
    // returned. The caller's checks then run instead of dereferencing an empty value.
    auto r = formats::read_toml<R>(text);
    EXPECT_TRUE(r.value) << r.error;
    return r.value ? *r.value : R{};
}

// One-line documents show their line under a one-digit gutter.
std::string shown(std::string_view line, std::size_t column, std::size_t carets, std::string_view message,
                  std::size_t line_no = 1) {
    std::string n = std::to_string(line_no);
    std::string gutter(n.size() + 1, ' ');
    std::string out = "TOML parse error at line " + n + ", column " + std::to_string(column) + "\n";
    out.append(gutter).append("|\n").append(n).append(" | ").append(line).append("\n");
    out.append(gutter).append("|").append(column, ' ').append(carets, '^').append("\n");
    out.append(message).append("\n");
    return out;
}

// Only the message line of a failure.
template <class R>
std::string message_of(std::string_view text) {
    // The display ends in a newline, which is dropped first. Everything after the last remaining
    // newline is then kept, so for "invalid string\nexpected ..." only the expected line survives.
    std::string e = error_of<R>(text);
    if (e.empty()) return e;
    e.pop_back();
    // With no newline left, rfind gives npos, and adding one wraps to 0, so the whole text is
    // kept.
    return e.substr(e.rfind('\n') + 1);
}

// A failing read: `read` gives the whole display (error_of) or only its
// message line (message_of).
struct FailCase {
    const char* name;
    // Set per case to error_of<R> or message_of<R>.
    std::string (*read)(std::string_view);
    std::string text;
    std::string expected;
};

class TomlReadFailure : public testing::TestWithParam<FailCase> {};

// A date-time read where a struct is expected behaves like a table: persist = 1979-05-27 fails on
// a missing `name` field, not on its kind. A bad value is reported before a required key is found
// missing.
TEST_P(TomlReadFailure, IsExact) {
    EXPECT_EQ(GetParam().read(GetParam().text), GetParam().expected);
}

// The four keys with which a Virtual reads on its own. Cases append one more key, so any failure
// comes from that key alone.
const std::string vs_required = "name = 'v'\ndestination = 'd'\nip-protocol = 'tcp'\nmask = 'm'\n";

INSTANTIATE_TEST_SUITE_P(
    Shown, TomlReadFailure,
    testing::Values(
        FailCase{"empty_profile", error_of<Profile>, "", shown("", 1, 1, "missing field `name`")},
        FailCase{"empty_ltm", error_of<LTM>, "", shown("", 1, 1, "missing field `partitions`")},
        FailCase{"empty_snat", error_of<Snat>, "", shown("", 1, 1, "missing field `type`")},
        FailCase{"data_group_without_type", error_of<DataGroup>, "name = 'x'",
                 shown("name = 'x'", 1, 1, "missing field `type`")},
        FailCase{"comment_line_is_the_excerpt", error_of<Partition>, "# hello\n",
                 shown("# hello", 1, 1, "missing field `name`")},
        FailCase{"bare_word_fails_to_parse", error_of<MemberFqdn>, "name = abc",
                 shown("name = abc", 8, 1, "invalid string\nexpected `\"`, `'`")},
        FailCase{"fqdn_string", error_of<PoolMember>, "name = 'm'\nfqdn = \"x\"",
                 shown("fqdn = \"x\"", 8, 3, "invalid type: string \"x\", expected struct MemberFqdn", 2)},
        FailCase{"fqdn_inf", error_of<PoolMember>, "name = 'm'\nfqdn = inf",
                 shown("fqdn = inf", 8, 3, "invalid type: floating point `inf.0`, expected struct MemberFqdn", 2)},
        FailCase{"persist_datetime", error_of<Virtual>,
                 vs_required + "persist = 1979-05-27",
                 shown("persist = 1979-05-27", 11, 10, "missing field `name`", 5)},
        FailCase{"aot_element_missing_name", error_of<LTM>,
                 "partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n"
                 "[[pools]]\nname = 'a'\n[[pools]]\nmonitor = 'x'\n",
                 shown("[[pools]]", 1, 9, "missing field `name`", 7)},
        FailCase{"error_in_second_pool_at_the_integer", error_of<LTM>,
                 "partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n"
                 "pools = [{name = 'a'}, {name = 'b', members = [{name = 12}]}]\n",
                 shown("pools = [{name = 'a'}, {name = 'b', members = [{name = 12}]}]", 56, 2,
                       "invalid type: integer `12`, expected a string", 5)},
        FailCase{"missing_key_of_nested_inline_table", error_of<Virtual>,
                 vs_required + "persist = { default = 'x' }",
                 shown("persist = { default = 'x' }", 11, 17, "missing field `name`", 5)},
        FailCase{"value_error_before_missing_key", error_of<Virtual>, "disabled = 'yes'",
                 shown("disabled = 'yes'", 12, 5, "invalid type: string \"yes\", expected a boolean")},
        FailCase{"header_spanning_carets", error_of<SnatPool>, "[members]\nx = 1",
                 shown("[members]", 1, 9, "invalid type: map, expected a sequence")},
        FailCase{"implicit_table_uses_key_position", error_of<SnatPool>, "[members.x]\n",
                 shown("[members.x]", 2, 7, "invalid type: map, expected a sequence")},
        FailCase{"short_virtual_array", error_of<LTM>,
                 "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\nvirtual_servers = [['a', 'b']]",
                 shown("virtual_servers = [['a', 'b']]", 20, 10,
                       "invalid length 4, expected struct Virtual with 23 elements", 5)}),
    [](const auto& row) { return std::string(row.param.name); });

// u16 takes 0 through 65535: out-of-range integers are invalid values, while strings and floats
// are invalid types. Structs read from arrays report their expected element count: 3 for
// Partition, 4 for DataGroup, 2 for Persistence, 23 for Virtual. A policy must be a pair.
// Date-times read as a map, so a string field rejects one as a map and a Snat reports missing
// `type`. Keys and tables a record does not list are skipped.
INSTANTIATE_TEST_SUITE_P(
    Message, TomlReadFailure,
    testing::Values(
        FailCase{"u16_above_range", message_of<PoolMember>, "name = 'm'\nratio = 65536",
                 "invalid value: integer `65536`, expected u16"},
        FailCase{"u16_negative", message_of<PoolMember>, "name = 'm'\nratio = -1",
                 "invalid value: integer `-1`, expected u16"},
        FailCase{"u16_string", message_of<PoolMember>, "name = 'm'\nratio = '5'",
                 "invalid type: string \"5\", expected u16"},
        FailCase{"u16_float", message_of<Partition>, "name = 'p'\ndefault-route-domain = 1.0",
                 "invalid type: floating point `1.0`, expected u16"},
        FailCase{"ltm_missing_snat_pools", message_of<LTM>, "partitions = []\nvirtual_servers = []\npools = []",
                 "missing field `snat_pools`"},
        FailCase{"ltm_only_some_lists", message_of<LTM>, "data_groups = []\npools = []",
                 "missing field `partitions`"},
        FailCase{"partitions_as_table", message_of<LTM>, "[partitions]\nname = 'x'",
                 "invalid type: map, expected a sequence"},
        FailCase{"empty_array_as_partition", message_of<LTM>,
                 "partitions = [[]]\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []",
                 "invalid length 0, expected struct Partition with 3 elements"},
        FailCase{"short_array_as_data_group", message_of<LTM>,
                 "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = [['n', {}]]",
                 "invalid length 3, expected struct DataGroup with 4 elements"},
        FailCase{"records_value_integer", message_of<DataGroup>, "type = 't'\n[records]\na = 1",
                 "invalid type: integer `1`, expected a string"},
        FailCase{"records_array", message_of<DataGroup>, "type = 't'\nrecords = []",
                 "invalid type: sequence, expected a map"},
        FailCase{"records_string", message_of<DataGroup>, "type = 't'\nrecords = 'x'",
                 "invalid type: string \"x\", expected a map"},
        FailCase{"snat_pool_members_string", message_of<SnatPool>, "name = 's'\nmembers = 'a'",
                 "invalid type: string \"a\", expected a sequence"},
        FailCase{"creation_time_datetime", message_of<Virtual>, vs_required + "creation-time = 2020-01-01T00:00:00",
                 "invalid type: map, expected a string"},
        FailCase{"flag_string", message_of<Virtual>, vs_required + "vlans_enabled = 'true'",
                 "invalid type: string \"true\", expected a boolean"},
        FailCase{"flag_integer", message_of<Virtual>, vs_required + "disabled = 1",
                 "invalid type: integer `1`, expected a boolean"},
        FailCase{"vlans_string", message_of<Virtual>, vs_required + "vlans = 'a'",
                 "invalid type: string \"a\", expected a sequence"},
        FailCase{"vlans_integer_element", message_of<Virtual>, vs_required + "vlans = ['a', 3]",
                 "invalid type: integer `3`, expected a string"},
        FailCase{"vlans_aot_element", message_of<Virtual>, vs_required + "[[vlans]]",
                 "invalid type: map, expected a string"},
        FailCase{"persist_string", message_of<Virtual>, vs_required + "persist = 'cookie'",
                 "invalid type: string \"cookie\", expected struct Persistence"},
        FailCase{"persist_empty_array", message_of<Virtual>, vs_required + "persist = []",
                 "invalid length 0, expected struct Persistence with 2 elements"},
        FailCase{"persist_aot", message_of<Virtual>, vs_required + "[[persist]]\nname = 'x'",
                 "invalid type: map, expected a string"},
        FailCase{"snat_empty_inline", message_of<Virtual>, vs_required + "source-address-translation = {}",
                 "missing field `type`"},
        FailCase{"snat_datetime", message_of<Virtual>, vs_required + "source-address-translation = 10:00:00",
                 "missing field `type`"},
        FailCase{"snat_boolean", message_of<Virtual>, vs_required + "source-address-translation = true",
                 "invalid type: boolean `true`, expected struct Snat"},
        FailCase{"profiles_strings", message_of<Virtual>, vs_required + "profiles = ['tcp']",
                 "invalid type: string \"tcp\", expected struct Profile"},
        FailCase{"policy_name_only", message_of<Virtual>, vs_required + "policies = [['p']]",
                 "invalid length 1, expected a tuple of size 2"},
        FailCase{"policy_empty", message_of<Virtual>, vs_required + "policies = [[]]",
                 "invalid length 0, expected a tuple of size 2"},
        FailCase{"policy_lines_string", message_of<Virtual>, vs_required + "policies = [['p', 'x']]",
                 "invalid type: string \"x\", expected a sequence"},
        FailCase{"policy_inline_table", message_of<Virtual>, vs_required + "policies = [{a = 1}]",
                 "invalid type: map, expected a tuple of size 2"},
        FailCase{"policy_integer", message_of<Virtual>, vs_required + "policies = [5]",
                 "invalid type: integer `5`, expected a tuple of size 2"},
        FailCase{"virtual_element_datetime", message_of<LTM>,
                 "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\nvirtual_servers = [1979-05-27]",
                 "missing field `name`"},
        FailCase{"virtual_element_integer", message_of<LTM>,
                 "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\nvirtual_servers = [7]",
                 "invalid type: integer `7`, expected struct Virtual"},
        FailCase{"virtual_array_of_ten", message_of<LTM>,
                 "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\n"
                 "virtual_servers = [['n', 'd', '', '', 'tcp', 'c', 'l', [], ['p'], 'f']]",
                 "invalid length 10, expected struct Virtual with 23 elements"},
        FailCase{"unlisted_keys_skipped_then_missing", message_of<Virtual>,
                 "Name = 'x'\nip_protocol = 1\n[vlans-enabled]\n[[other]]\nwhen = 1979-05-27",
                 "missing field `name`"},
        FailCase{"table_of_unknown_name", message_of<Virtual>, "[server]\n" + vs_required,
                 "missing field `name`"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- what reads ------------------------------------------------------------------------

TEST(TomlRead, EmptyMemberFqdnAndDatetimeFqdn) {
    // An empty document and a date-time in fqdn's place both give a MemberFqdn with two empty
    // fields.
    EXPECT_EQ(read_ok<MemberFqdn>(""), (MemberFqdn{"", ""}));
    PoolMember m = read_ok<PoolMember>("name = 'm'\nfqdn = 1979-05-27T00:00:00Z");
    EXPECT_EQ(m.fqdn, (MemberFqdn{"", ""}));
}

TEST(TomlRead, PoolMemberDefaultsAndFqdnForms) {
    PoolMember m = read_ok<PoolMember>("name = ' m '");
    EXPECT_EQ(m.name, " m ") << "texts are kept as written";
    // An absent fqdn takes the defaults disabled and none. An empty table reads as two empty
    // strings, and a table with only name leaves the other field empty.
    EXPECT_EQ(m.fqdn, (MemberFqdn{"disabled", "none"}));
    EXPECT_EQ(m.ratio, 1);
    EXPECT_EQ(m.monitor, "default");
    EXPECT_EQ(read_ok<PoolMember>("name = 'm'\nfqdn = {}").fqdn, (MemberFqdn{"", ""}));
    EXPECT_EQ(read_ok<PoolMember>("name = 'm'\n[fqdn]\nname = 'h'").fqdn, (MemberFqdn{"", "h"}));
    // 65535, the top of u16, reads, and priority-group accepts hex: 0x10 is 16.
    EXPECT_EQ(read_ok<PoolMember>("name = 'm'\nratio = 65535\npriority-group = 0x10").ratio, 65535);
    EXPECT_EQ(read_ok<PoolMember>("name = 'm'\npriority-group = 0x10").priority_group, 16);
}

TEST(TomlRead, PoolMembersInEveryShape) {
    PoolMember a = read_ok<PoolMember>("name = 'a'\ndestination = '1.1.1.1:80'\npriority-group = 2");
    // An array of tables, inline tables and a positional array each describe the same member, and
    // each must equal the one read directly. lb_mode and partition fall back to round-robin and
    // Common.
    std::vector<std::string> docs = {
        "name = 'p'\n[[members]]\nname = 'a'\ndestination = '1.1.1.1:80'\npriority-group = 2\n",
        "name = 'p'\nmembers = [{name = 'a', destination = '1.1.1.1:80', priority-group = 2}]\n",
        "name = 'p'\nmembers = [['a', '1.1.1.1:80', 2]]\n",
    };
    for (const auto& doc : docs) {
        SCOPED_TRACE(doc);
        Pool p = read_ok<Pool>(doc);
        ASSERT_EQ(p.members.size(), 1u);
        EXPECT_EQ(p.members[0], a);
        EXPECT_EQ(p.lb_mode, "round-robin");
        EXPECT_EQ(p.partition, "Common");
    }
    // Elements beyond the last key are not read, whatever they are.
    Pool p = read_ok<Pool>("name = 'p'\nmembers = [['a', 'd', 0, 's', 't', {}, 'mon', 5, 1979-05-27, {x = [1]}]]");
    // The eighth element, 5, lands in ratio, and the sixth, {}, gives fqdn two empty strings.
    EXPECT_EQ(p.members[0].ratio, 5);
    EXPECT_EQ(p.members[0].fqdn, (MemberFqdn{"", ""}));
}

TEST(TomlRead, EmptyArraysAndPositionalDefaults) {
    LTM ltm = read_ok<LTM>(
        "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\n"
        "data_groups = [['n', {k = 'v'}, 'd', 'string'], ['', 1979-05-27, '', 't']]\n");
    // The lists are read through accessor calls, and an empty array leaves its list empty.
    EXPECT_TRUE(ltm.partitions().empty()) << "nothing is added";
    ASSERT_EQ(ltm.data_groups().size(), 2u);
    EXPECT_EQ(ltm.data_groups()[0].records, (TextMap{{"k", "v"}}));
    // A date-time in the records slot becomes a one-entry map keyed "$__toml_private_datetime" and
    // holding the date's text.
    EXPECT_EQ(ltm.data_groups()[1].records, (TextMap{{"$__toml_private_datetime", "1979-05-27"}}));
    EXPECT_EQ(read_ok<MemberFqdn>("").name, "");
    // An empty array in fqdn's place gives empty fields, not the defaults an absent fqdn gets.
    EXPECT_EQ(read_ok<PoolMember>("name = 'm'\nfqdn = []").fqdn, (MemberFqdn{"", ""}));
}

TEST(TomlRead, DataGroupRecords) {
    DataGroup g = read_ok<DataGroup>("type = 'string'\n[records]\nb = '2'\n\"a.b\" = '1'\n");
    // The quoted key "a.b" stays one record key, and name, being absent, reads as empty.
    EXPECT_EQ(g.records, (TextMap{{"b", "2"}, {"a.b", "1"}}));
    EXPECT_EQ(g.name, "");
    DataGroup only = read_ok<DataGroup>("type = 't'");
    // Without records, the map is empty.
    EXPECT_TRUE(only.records.empty());
}

TEST(TomlRead, VirtualWithOnlyRequiredKeys) {
    Virtual v = read_ok<Virtual>(vs_required);
    Virtual want;
    want.name = "v";
    want.destination = "d";
    want.ip_protocol = "tcp";
    want.mask = "m";
    // Every field besides the four written must equal its value in a default-constructed Virtual.
    EXPECT_EQ(v, want);
}

TEST(TomlRead, VirtualValueKinds) {
    Virtual v = read_ok<Virtual>(vs_required +
                                 "creation-time = ''\n"
                                 "vlans_enabled = true\n"
                                 "vlans = []\n"
                                 "rules = ['r1', 'r2']\n"
                                 "policies = [['p', ['l1', 'l2'], 'ignored']]\n"
                                 "profiles = [['tcp', 'clientside'], {name = 'http'}]\n"
                                 "persist = ['cookie']\n"
                                 "[source-address-translation]\ntype = 'automap'\n");
    // creation-time = '' gives an engaged optional holding an empty string, unlike the absent
    // last-modified time, which stays disengaged.
    EXPECT_EQ(v.creation_time, std::optional<std::string>(""));
    EXPECT_FALSE(v.last_modified_time);
    EXPECT_TRUE(v.vlans_enabled);
    EXPECT_EQ(v.rules, (std::vector<Text>{"r1", "r2"}));
    // The policy's third element is not read. A profile given as a one-key table, and persist
    // given as a one-element array, each leave their second field disengaged. snat without its
    // second key gets an empty string.
    EXPECT_EQ(v.policies, (std::vector<Policy>{{"p", {"l1", "l2"}}}));
    EXPECT_EQ(v.profiles, (std::vector<Profile>{{"tcp", "clientside"}, {"http", std::nullopt}}));
    EXPECT_EQ(v.persist, (Persistence{"cookie", std::nullopt}));
    EXPECT_EQ(v.snat, (Snat{"automap", ""}));
}

TEST(TomlRead, PositionalVirtualOfElevenElements) {
    LTM ltm = read_ok<LTM>(
        "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\n"
        "virtual_servers = [['n', 'd', 'desc', 'part', 'tcp', 'c', 'l', [], {name = 'p'}, 'f', 'm']]");
    ASSERT_EQ(ltm.virtual_servers().size(), 1u);
    const Virtual& v = ltm.virtual_servers()[0];
    // The ninth to eleventh elements fill persist (read from a table), fallback_persistance and
    // mask. Fields after the eleventh keep their defaults, as fw_enforced_policy shows.
    EXPECT_EQ(v.mask, "m");
    EXPECT_EQ(v.persist, (Persistence{"p", std::nullopt}));
    EXPECT_EQ(v.fallback_persistance, std::optional<std::string>("f"));
    EXPECT_FALSE(v.fw_enforced_policy);
}

}  // namespace
}  // namespace vantrel::toml
