// Keys that the input chooses. The standard library's string hash has a seed
// fixed in advance, so keys can be made that all hash alike: an index that
// used it would scan every earlier key on each insert. These keys are made
// so, and so are keys that share a slot under the seeded hash with a seed
// fixed in advance; the readers' indexes must spread them and keep them
// apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "formats/formats.hpp"
#include "formats/toml_document.hpp"
#include "formats/yaml_events.hpp"

namespace vantrel::formats {
namespace {

// 16-byte keys of [A-Za-z0-9_-] that the 64-bit string hash of the GNU
// library (a multiply-and-shift hash over 8-byte words, seed 0xc70f6907)
// maps to one value: the first word is free, the second solved for, and a
// key is kept when the solved word's bytes fall in the set.
std::vector<std::string> colliding_keys(std::size_t n) {
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995u;
    constexpr char set[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    bool in_set[256] = {};
    for (int i = 0; i < 64; ++i) in_set[static_cast<unsigned char>(set[i])] = true;
    std::uint64_t inverse = m;  // of m modulo 2^64, by Newton's steps
    for (int i = 0; i < 6; ++i) inverse *= 2 - m * inverse;
    auto shift = [](std::uint64_t v) { return v ^ (v >> 47); };
    const std::uint64_t start = 0xc70f6907u ^ (16 * m);
    const std::uint64_t target = 0x0123456789abcdefu;
    std::vector<std::string> keys;
    for (std::uint64_t counter = 0; keys.size() < n; ++counter) {
        char first[8];
        std::uint64_t c = counter;
        for (char& b : first) {
            b = set[c & 63];
            c >>= 6;
        }
        std::uint64_t word = 0;
        std::memcpy(&word, first, 8);
        const std::uint64_t after_first = (start ^ (shift(word * m) * m)) * m;
        const std::uint64_t second = shift((after_first ^ target) * inverse) * inverse;
        char bytes[8];
        std::memcpy(bytes, &second, 8);
        bool fits = true;
        for (char b : bytes) fits = fits && in_set[static_cast<unsigned char>(b)];
        if (fits) keys.push_back(std::string(first, 8) + std::string(bytes, 8));
    }
    return keys;
}

// 10-byte keys of [A-Za-z0-9_-] whose hash under seed 0 falls in one slot
// of 4096, more than a table of 1000 keys has: found by trial.
std::vector<std::string> keys_sharing_a_slot_under_seed_0(std::size_t n) {
    constexpr char set[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    std::vector<std::string> keys;
    for (std::uint64_t counter = 0; keys.size() < n; ++counter) {
        std::string k(10, ' ');
        std::uint64_t c = counter;
        for (char& b : k) {
            b = set[c & 63];
            c >>= 6;
        }
        if ((corvane::detail::key_hash(k, 0) & 4095) == 0) keys.push_back(std::move(k));
    }
    return keys;
}

class InputKeys : public testing::Test {
protected:
    static void SetUpTestSuite() { keys_ = new std::vector<std::string>(colliding_keys(1000)); }
    static void TearDownTestSuite() {
        delete keys_;
        keys_ = nullptr;
    }
    void SetUp() override {
        const std::hash<std::string_view> standard;
        if (standard((*keys_)[0]) != standard((*keys_)[1]))
            GTEST_SKIP() << "this standard library's string hash is not the one the keys are made for";
    }
    static const std::vector<std::string>& keys() { return *keys_; }

private:
    static std::vector<std::string>* keys_;
};

std::vector<std::string>* InputKeys::keys_ = nullptr;

TEST_F(InputKeys, CollideUnderTheStandardHashAndSpreadUnderTheSeededOne) {
    const std::hash<std::string_view> standard;
    const corvane::detail::SeededKeyHash seeded;
    std::set<std::size_t> standard_values, seeded_slots;
    for (const std::string& k : keys()) {
        standard_values.insert(standard(k));
        seeded_slots.insert(seeded(k) & 1023);
    }
    EXPECT_EQ(standard_values.size(), 1u);
    // 1000 keys thrown at random into 1024 slots fill about 640 of them.
    EXPECT_GT(seeded_slots.size(), 500u);
}

// The longest run of filled slots in a key index, going round its end: keys
// that share a slot fill one run, which each of them walks.
std::size_t longest_run(const toml::KeyIndex& index) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < 2 * index.capacity; ++i) {
        run = index.slots[i % index.capacity] != nullptr ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return std::min(longest, index.capacity);
}

// A TOML table of either kind of key: its index (past 16 keys) spreads them.
// At most half full, an index of keys hashed at random has no run of even
// 100 slots; keys that share one slot make a run of all of them.
TEST_F(InputKeys, SpreadInTheTomlKeyIndex) {
    for (const auto& [name, family] :
         {std::pair("standard hash", keys()), std::pair("seed 0", keys_sharing_a_slot_under_seed_0(1000))}) {
        SCOPED_TRACE(name);
        std::string text;
        for (const std::string& k : family) text += k + " = 1\n";
        const toml::ParseOutcome doc = toml::parse_toml(text);
        ASSERT_FALSE(doc.error) << doc.error->message;
        ASSERT_NE(doc.root.index, nullptr);
        ASSERT_EQ(doc.root.index->used, family.size());
        ASSERT_LE(doc.root.index->capacity, 4096u);  // the seed-0 keys share a slot at this size
        EXPECT_LT(longest_run(*doc.root.index), 100u);
    }
}

// The YAML reader's anchor table spreads anchor names that the standard
// hash maps to one value, and hashes them as the seeded hash does.
TEST_F(InputKeys, SpreadInTheYamlAnchorTable) {
    yaml::AnchorTable anchors;
    for (std::size_t i = 0; i < keys().size(); ++i) anchors[keys()[i]] = i;
    std::size_t largest = 0;
    for (std::size_t b = 0; b < anchors.bucket_count(); ++b) largest = std::max(largest, anchors.bucket_size(b));
    EXPECT_LT(largest, 16u);
    EXPECT_EQ(anchors.hash_function()(keys()[0]), corvane::detail::SeededKeyHash()(keys()[0]));
}

// The key of the record that aliases key i.
std::string alias_key(std::size_t i) {
    std::string k = "b";
    k += std::to_string(i);
    return k;
}

// The TOML document's key index and the YAML anchors hold each key apart.
TEST_F(InputKeys, ReadAsDistinctKeys) {
    std::string toml = "type = \"string\"\n[records]\n";
    std::string yaml = "type: string\nrecords:\n";
    for (std::size_t i = 0; i < keys().size(); ++i) {
        toml += keys()[i] + " = \"" + std::to_string(i) + "\"\n";
        yaml += "  " + keys()[i] + ": &" + keys()[i] + " \"" + std::to_string(i) + "\"\n";
    }
    // Each alias names its anchor by a colliding name, in reverse order.
    for (std::size_t i = keys().size(); i-- > 0;) yaml += "  " + alias_key(i) + ": *" + keys()[i] + "\n";

    ReadResult<DataGroup> from_toml = read_toml<DataGroup>(toml);
    ASSERT_TRUE(from_toml.value) << from_toml.error;
    ReadResult<DataGroup> from_yaml = read_yaml<DataGroup>(yaml);
    ASSERT_TRUE(from_yaml.value) << from_yaml.error;
    const TextMap& t = from_toml.value->records;
    const TextMap& y = from_yaml.value->records;
    ASSERT_EQ(t.size(), keys().size());
    ASSERT_EQ(y.size(), 2 * keys().size());
    for (std::size_t i = 0; i < keys().size(); ++i) {
        EXPECT_EQ(t[i], (std::pair<Text, Text>(keys()[i], std::to_string(i))));
        EXPECT_EQ(y[i].first, keys()[i]);
        const std::size_t alias = 2 * keys().size() - 1 - i;
        EXPECT_EQ(y[alias], (std::pair<Text, Text>(alias_key(i), std::to_string(i))));
    }
}

}  // namespace
}  // namespace vantrel::formats
