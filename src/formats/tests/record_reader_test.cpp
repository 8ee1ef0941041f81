// The shared record logic over a scripted source: keyed and positional forms,
// defaults, the order of checks, the message builders and descriptions.
#include "formats/record_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vantrel::formats {
namespace {

// Values are texts; "!bad" makes the value reader fail, which shows whether a
// value was looked at. Other kinds keep their reader default.
struct ScriptedSource {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Gives an empty source: no entries, so keyed reading meets End at once, and no elements, so
    // positional reading meets Ended.
    ScriptedSource() = default;
    explicit ScriptedSource(Entries e) : entries(std::move(e)) {}

    std::vector<std::pair<std::string, std::string>> entries;  // keyed form
    std::vector<std::string> elements;                         // positional form
    // A cursor shared by both forms. next_key only peeks, while read_value, skip_value and
    // next_element each move it forward by one.
    std::size_t next = 0;
    // Counts keys that the reader passed over without reading their value, so a test can check how
    // many unlisted keys were skipped.
    std::size_t skipped = 0;
    // Holds the message from the last call to fail; it stays empty while every read succeeds.
    std::string error;

    // Reports the key under the cursor without consuming it. The reader must then call read_value
    // or skip_value, or the same key comes back.
    KeyStep next_key(std::string_view& key) {
        if (next == entries.size()) return KeyStep::End;
        key = entries[next].first;
        return KeyStep::Key;
    }
    template <class T>
    bool read_value(T& out) {
        return put(entries[next++].second, out);
    }
    // Never looks at the value, so a "!bad" value under a skipped key cannot make the read fail.
    bool skip_value() {
        ++next;
        ++skipped;
        return true;
    }
    template <class T>
    ElementStep next_element(T& out) {
        // A value that fails to read yields Failed, and fail has already stored the message.
        if (next == elements.size()) return ElementStep::Ended;
        return put(elements[next++], out) ? ElementStep::Value : ElementStep::Failed;
    }
    void fail(std::string message) { error = std::move(message); }

    // Builds the failure message with the same builders the real reader uses. For example, "!bad"
    // read as a u16 gives "invalid type: string \"!bad\", expected u16". Values of types other
    // than Text and u16 are left unchanged, so they keep what the reader put there.
    template <class T>
    bool put(const std::string& v, T& out) {
        if (v == "!bad") {
            fail(invalid_type(describe_string(v), expecting_for<T>()));
            return false;
        }
        if constexpr (std::is_same_v<T, Text>) out = v;
        if constexpr (std::is_same_v<T, std::uint16_t>) out = static_cast<std::uint16_t>(std::stoi(v));
        return true;
    }
};

// Expects the keyed read to fail and returns the message the source recorded.
template <class R>
std::string keyed_error(std::vector<std::pair<std::string, std::string>> entries) {
    ScriptedSource src(std::move(entries));
    R out;
    EXPECT_FALSE(read_keyed(src, out));
    return src.error;
}

// Fills count elements with "x". Returns "read" on success, so success and error messages can sit
// in one table.
template <class R>
std::string positional_error(std::size_t count) {
    ScriptedSource src;
    src.elements.assign(count, "x");
    R out;
    if (read_positional(src, out)) return "read";
    return src.error;
}

// With no entries, the message names the first required key in the record's own key order.
TEST(RecordReader, KeyedEmptyReportsFirstRequiredKey) {
    EXPECT_EQ(keyed_error<LTM>({}), "missing field `partitions`");
    EXPECT_EQ(keyed_error<DataGroup>({}), "missing field `type`");
    EXPECT_EQ(keyed_error<Snat>({}), "missing field `type`");
    EXPECT_EQ(keyed_error<Virtual>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<Pool>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<PoolMember>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<Partition>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<SnatPool>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<Profile>({}), "missing field `name`");
    EXPECT_EQ(keyed_error<Persistence>({}), "missing field `name`");

    // MemberFqdn has no required key. An empty read succeeds and overwrites its fields with its
    // own empty defaults.
    ScriptedSource src;
    MemberFqdn fqdn{"x", "y"};
    ASSERT_TRUE(read_keyed(src, fqdn));
    EXPECT_EQ(fqdn, (MemberFqdn{"", ""}));  // its own defaults, not those of a member
}

// The missing key reported follows the record's key order, not the order of the entries. With only
// data_groups and pools, "partitions" is named first; once partitions is given, virtual_servers
// comes next.
TEST(RecordReader, KeyedMissingKeysInKeyOrder) {
    EXPECT_EQ(keyed_error<LTM>({{"data_groups", ""}, {"pools", ""}}), "missing field `partitions`");
    EXPECT_EQ(keyed_error<LTM>({{"data_groups", ""}, {"pools", ""}, {"partitions", ""}}),
              "missing field `virtual_servers`");
    EXPECT_EQ(keyed_error<Virtual>({{"mask", "m"}, {"ip-protocol", "tcp"}, {"name", "n"}}),
              "missing field `destination`");
    EXPECT_EQ(keyed_error<Virtual>({{"name", "n"}, {"destination", "d"}, {"ip-protocol", "tcp"}}),
              "missing field `mask`");
    EXPECT_EQ(keyed_error<DataGroup>({{"name", "n"}}), "missing field `type`");
}

// The repeat is caught as soon as its key is seen, so the "!bad" value is never read. The check
// also comes before the end-of-record check for missing keys.
TEST(RecordReader, KeyedDuplicateFailsBeforeItsValueAndBeforeMissingKeys) {
    EXPECT_EQ(keyed_error<Pool>({{"name", "a"}, {"name", "!bad"}}), "duplicate field `name`");
    EXPECT_EQ(keyed_error<Pool>({{"name", "a"}, {"name", "a"}}), "duplicate field `name`");
    // The Virtual lacks "mask" too; the repeated key comes first.
    EXPECT_EQ(keyed_error<Virtual>({{"creation-time", "t"}, {"creation-time", "u"}}),
              "duplicate field `creation-time`");
}

// A failing value reader's message becomes the read's error as it is, with no key name added.
TEST(RecordReader, KeyedValueErrorPassesUnchanged) {
    EXPECT_EQ(keyed_error<Pool>({{"name", "a"}, {"min-active-members", "!bad"}}),
              "invalid type: string \"!bad\", expected u16");
    EXPECT_EQ(keyed_error<Pool>({{"members", "!bad"}}), "invalid type: string \"!bad\", expected a sequence");
}

// Key matching is exact. "Name" and "load_balancing_mode" are not listed keys, so three entries
// are skipped and their "!bad" values are never read. For the Virtual, "translate-address" is
// skipped too, leaving name missing.
TEST(RecordReader, KeyedUnlistedKeysAreSkippedAnyNumberOfTimes) {
    ScriptedSource src(ScriptedSource::Entries{{"Name", "!bad"}, {"name", "p"}, {"Name", "x"}, {"load_balancing_mode", "!bad"}});
    Pool pool;
    ASSERT_TRUE(read_keyed(src, pool)) << src.error;
    EXPECT_EQ(src.skipped, 3u);
    EXPECT_EQ(pool.name, "p");
    EXPECT_EQ(keyed_error<Virtual>({{"Name", "a"}, {"translate-address", "b"}}), "missing field `name`");
}

// Each absent key takes the reader default, and these defaults equal the values the writers leave
// out. Present texts are stored as read, untrimmed.
TEST(RecordReader, KeyedDefaultsRoundTripWhatWritersLeaveOut) {
    ScriptedSource src(ScriptedSource::Entries{{"name", " m "}});
    PoolMember member;
    ASSERT_TRUE(read_keyed(src, member));
    EXPECT_EQ(member.name, " m ");  // stored as read
    EXPECT_EQ(member.ratio, 1);
    EXPECT_EQ(member.monitor, "default");
    EXPECT_EQ(member.fqdn, (MemberFqdn{"disabled", "none"}));
    EXPECT_EQ(member.priority_group, 0);
    EXPECT_EQ(member.destination, "");

    ScriptedSource psrc(ScriptedSource::Entries{{"name", "p"}});
    Pool pool;
    ASSERT_TRUE(read_keyed(psrc, pool));
    EXPECT_EQ(pool.lb_mode, "round-robin");
    EXPECT_EQ(pool.partition, "Common");
    EXPECT_EQ(pool.monitor, "");
    EXPECT_TRUE(pool.members.empty());

    // A record read into a used object starts from the defaults again.
    ScriptedSource vsrc(ScriptedSource::Entries{{"name", "n"}, {"destination", "d"}, {"ip-protocol", "tcp"}, {"mask", "m"}});
    Virtual vs;
    vs.description = "old";
    vs.disabled = true;
    ASSERT_TRUE(read_keyed(vsrc, vs));
    Virtual expected;
    expected.name = "n";
    expected.destination = "d";
    expected.ip_protocol = "tcp";
    expected.mask = "m";
    EXPECT_EQ(vs, expected);
}

// The reported length is the index of the first required position at or after the end. Virtual's
// required positions are 0, 1, 4 and 10, so 2 or 4 elements report 4, 5 to 10 report 10, and 11
// reads. DataGroup's first required position is 3, so 0 elements report 3.
TEST(RecordReader, PositionalCountIsFirstRequiredPositionAtOrAfterTheEnd) {
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {"Partition 0", positional_error<Partition>(0), "invalid length 0, expected struct Partition with 3 elements"},
        {"Partition 1", positional_error<Partition>(1), "read"},
        {"DataGroup 0", positional_error<DataGroup>(0), "invalid length 3, expected struct DataGroup with 4 elements"},
        {"DataGroup 3", positional_error<DataGroup>(3), "invalid length 3, expected struct DataGroup with 4 elements"},
        {"DataGroup 4", positional_error<DataGroup>(4), "read"},
        {"Virtual 0", positional_error<Virtual>(0), "invalid length 0, expected struct Virtual with 23 elements"},
        {"Virtual 1", positional_error<Virtual>(1), "invalid length 1, expected struct Virtual with 23 elements"},
        {"Virtual 2", positional_error<Virtual>(2), "invalid length 4, expected struct Virtual with 23 elements"},
        {"Virtual 4", positional_error<Virtual>(4), "invalid length 4, expected struct Virtual with 23 elements"},
        {"Virtual 5", positional_error<Virtual>(5), "invalid length 10, expected struct Virtual with 23 elements"},
        {"Virtual 10", positional_error<Virtual>(10), "invalid length 10, expected struct Virtual with 23 elements"},
        {"Virtual 11", positional_error<Virtual>(11), "read"},
        {"LTM 2", positional_error<LTM>(2), "invalid length 2, expected struct LTM with 5 elements"},
        {"Profile 0", positional_error<Profile>(0), "invalid length 0, expected struct Profile with 2 elements"},
        {"Persistence 0", positional_error<Persistence>(0),
         "invalid length 0, expected struct Persistence with 2 elements"},
        {"Snat 0", positional_error<Snat>(0), "invalid length 0, expected struct Snat with 2 elements"},
        {"Pool 0", positional_error<Pool>(0), "invalid length 0, expected struct Pool with 7 elements"},
        {"PoolMember 0", positional_error<PoolMember>(0),
         "invalid length 0, expected struct PoolMember with 8 elements"},
        {"SnatPool 0", positional_error<SnatPool>(0), "invalid length 0, expected struct SnatPool with 3 elements"},
        {"MemberFqdn 0", positional_error<MemberFqdn>(0), "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

// Trailing positions that are missing take their defaults. Here the three elements fill name,
// destination and priority_group, and ratio and fqdn keep their defaults.
TEST(RecordReader, PositionalShortSequenceTakesDefaults) {
    ScriptedSource src;
    src.elements = {"m", "10.0.0.1:80", "3"};
    PoolMember member;
    ASSERT_TRUE(read_positional(src, member));
    EXPECT_EQ(member.name, "m");
    EXPECT_EQ(member.destination, "10.0.0.1:80");
    EXPECT_EQ(member.priority_group, 3);
    EXPECT_EQ(member.ratio, 1);
    EXPECT_EQ(member.fqdn, (MemberFqdn{"disabled", "none"}));

    // The second element of a SnatPool is a sequence, so "!bad" there fails with the sequence
    // wording.
    ScriptedSource bad;
    bad.elements = {"p", "!bad"};
    SnatPool sp;
    EXPECT_FALSE(read_positional(bad, sp));
    EXPECT_EQ(bad.error, "invalid type: string \"!bad\", expected a sequence");
}

// Each builder only formats text. The describe helpers supply the "integer `...`" and similar
// fragments that the message builders take.
TEST(ReadMessages, Builders) {
    EXPECT_EQ(invalid_type("null", "a string"), "invalid type: null, expected a string");
    EXPECT_EQ(invalid_value(describe_unsigned(65536), "u16"), "invalid value: integer `65536`, expected u16");
    EXPECT_EQ(invalid_length(1, expecting::pair), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(missing_field("name"), "missing field `name`");
    EXPECT_EQ(duplicate_field("creation-time"), "duplicate field `creation-time`");
    EXPECT_EQ(describe_signed(-1), "integer `-1`");
    EXPECT_EQ(describe_signed(std::numeric_limits<std::int64_t>::min()), "integer `-9223372036854775808`");
    EXPECT_EQ(describe_unsigned(std::numeric_limits<std::uint64_t>::max()), "integer `18446744073709551615`");
    // describe_integer takes decimal text, so values beyond 64 bits can be described.
    EXPECT_EQ(describe_integer("18446744073709551616") + " as u128", "integer `18446744073709551616` as u128");
    EXPECT_EQ(describe_bool(true), "boolean `true`");
    EXPECT_EQ(describe_bool(false), "boolean `false`");
}

// An optional adds nothing to the wording: it reads the same as its inner type.
TEST(ReadMessages, ExpectingTexts) {
    EXPECT_EQ(expecting_for<Text>(), "a string");
    EXPECT_EQ(expecting_for<std::optional<Text>>(), "a string");
    EXPECT_EQ(expecting_for<std::uint16_t>(), "u16");
    EXPECT_EQ(expecting_for<bool>(), "a boolean");
    EXPECT_EQ(expecting_for<std::vector<Profile>>(), "a sequence");
    EXPECT_EQ(expecting_for<TextMap>(), "a map");
    EXPECT_EQ(expecting_for<Policy>(), "a tuple of size 2");
    EXPECT_EQ(expecting_for<std::optional<Persistence>>(), "struct Persistence");
    EXPECT_EQ(expecting_for<Partition>(), "struct Partition");
    EXPECT_EQ(schema::expecting_struct_with_elements<Virtual>(), "struct Virtual with 23 elements");
    EXPECT_EQ(schema::expecting_struct_with_elements<PoolMember>(), "struct PoolMember with 8 elements");
}

// Floats are written without an exponent, with ".0" added to integral values and to inf. NaN drops
// its sign. For example, 1e-5 gives "0.00001", and 1e20 gives twenty-one digits followed by ".0".
TEST(ReadMessages, FloatDescriptions) {
    struct Case {
        double value;
        std::string want;
    };
    const Case cases[] = {
        {5.0, "floating point `5.0`"},
        {1.5, "floating point `1.5`"},
        {0.1, "floating point `0.1`"},
        {-0.0, "floating point `-0.0`"},
        {0.0, "floating point `0.0`"},
        {1e20, "floating point `100000000000000000000.0`"},
        {1e-5, "floating point `0.00001`"},
        {1e23, "floating point `100000000000000000000000.0`"},
        {-1.25e-7, "floating point `-0.000000125`"},
        {123.456, "floating point `123.456`"},
        {1.7976931348623157e308, "floating point `17976931348623157" + std::string(292, '0') + ".0`"},
        {std::numeric_limits<double>::infinity(), "floating point `inf.0`"},
        {-std::numeric_limits<double>::infinity(), "floating point `-inf.0`"},
        {std::nan(""), "floating point `NaN.0`"},
        {-std::nan(""), "floating point `NaN.0`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(describe_float(c.value), c.want);
    }
    // The smallest negative subnormal is written in full: "-0.", then 323 zeros, then "5".
    EXPECT_EQ(describe_float(-std::numeric_limits<double>::denorm_min()),
              "floating point `-0." + std::string(323, '0') + "5`");
}

TEST(ReadMessages, StringDescriptions) {
    struct Case {
        const char* name;
        std::string text;
        const char* want;
    };
    const Case cases[] = {
        {"plain", "p", "string \"p\""},
        {"empty", "", "string \"\""},
        {"quote and backslash", "a\"b\\c", "string \"a\\\"b\\\\c\""},
        {"single quote kept", "it's", "string \"it's\""},
        {"tab cr lf", "\t\r\n", "string \"\\t\\r\\n\""},
        {"nul", std::string("a\0b", 3), "string \"a\\0b\""},
        {"other controls", "\x01\x1f\x7f", "string \"\\u{1}\\u{1f}\\u{7f}\""},
        {"non-ascii printable", "\xC3\xA9\xF0\x9F\x98\x80", "string \"\xC3\xA9\xF0\x9F\x98\x80\""},
        {"combining accent", "e\xCC\x81", "string \"e\\u{301}\""},
        {"no-break space", "\xC2\xA0", "string \"\\u{a0}\""},
        {"line separator", "\xE2\x80\xA8", "string \"\\u{2028}\""},
        {"zero width space", "\xE2\x80\x8B", "string \"\\u{200b}\""},
        {"private use", "\xEE\x80\x80", "string \"\\u{e000}\""},
        {"malformed byte", "a\xFF", "string \"a\xEF\xBF\xBD\""},
        {"overlong, byte by byte", "\xC0\x80", "string \"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"encoded surrogate", "\xED\xA0\x80", "string \"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"cut short", "\xE2\x82z", "string \"\xEF\xBF\xBD\xEF\xBF\xBDz\""},
        {"replacement character kept", "\xEF\xBF\xBD", "string \"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe_string(c.text), c.want);
    }
}

}  // namespace
}  // namespace vantrel::formats
