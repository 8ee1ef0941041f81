// Key/value lists with each key once, in first-appearance order.
#include "corvane/unique_keys.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using Owned = std::vector<std::pair<std::string, std::string>>;
using Slices = std::vector<std::pair<std::string_view, std::string_view>>;

TEST(UniqueKeyList, LaterValueReplacesEarlierInPlace) {
    Owned map{{"stale", "x"}};
    UniqueKeyList b(map);
    b.put("a", "1");
    b.put("b", "2");
    b.put("a", "3");
    EXPECT_EQ(map, (Owned{{"a", "3"}, {"b", "2"}}));
}

// Past the short lists that are searched directly, with and without the
// expected count; keys that differ only after a common prefix.
TEST(UniqueKeyList, ManyKeysWithRepeats) {
    for (std::size_t expected : {std::size_t{0}, std::size_t{6000}}) {
        SCOPED_TRACE(expected);
        Owned map;
        UniqueKeyList b(map, expected);
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 2000; ++i) b.put("key" + std::to_string(i), std::to_string(round));
        ASSERT_EQ(map.size(), 2000u);
        for (std::size_t i = 0; i < 2000; ++i) {
            EXPECT_EQ(map[i].first, "key" + std::to_string(i));
            EXPECT_EQ(map[i].second, "2");
        }
    }
}

// The parser's slices: each key once at the place it first appeared, with
// the last value, for every length around the switch to the index.
TEST(UniqueKeyList, SlicesKeepFirstPlaceAndLastValue) {
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back(std::to_string(i) + "k");
    for (std::size_t n = 0; n <= keys.size(); ++n) {
        SCOPED_TRACE(n);
        Slices list;
        UniqueKeyList b(list, 2 * n);
        for (std::size_t i = 0; i < n; ++i) b.put(std::string_view(keys[i]), std::string_view("first"));
        for (std::size_t i = n; i-- > 0;) b.put(std::string_view(keys[i]), std::string_view(keys[i]));
        ASSERT_EQ(list.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(list[i].first, keys[i]);
            EXPECT_EQ(list[i].second, keys[i]);
        }
    }
}

// ---- the seeded hash of input keys -------------------------------------------

// `n` keys whose hash under `seed` falls in one slot of 1024: found by trial,
// as anyone who knew the seed could find them. Their lengths run through
// every tail of the hash (under 4 bytes, under 8, one word, several).
std::vector<std::string> keys_sharing_a_slot(std::uint64_t seed, std::size_t n) {
    static constexpr std::string_view kPrefixes[] = {"", "key", "key:", "a key read from the input: "};
    const std::uint64_t slot = detail::key_hash("", seed) & 1023;
    std::vector<std::string> keys;
    for (std::uint64_t i = 0; keys.size() < n; ++i) {
        std::string k = std::string(kPrefixes[i % 4]) + std::to_string(i / 4);
        if ((detail::key_hash(k, seed) & 1023) == slot) keys.push_back(std::move(k));
    }
    return keys;
}

// Keys made to share a slot under a seed known in advance spread under the
// process's seed: the hash takes its seed in, and the process's seed is none
// that a fixed seed would be, whether 0 or what a draw of 0 becomes.
TEST(SeededKeyHash, SpreadsKeysMadeForAFixedSeed) {
    const detail::SeededKeyHash seeded;
    for (std::uint64_t fixed : {std::uint64_t{0}, std::uint64_t{0x9E3779B97F4A7C15u}}) {
        SCOPED_TRACE(fixed);
        std::set<std::size_t> slots;
        for (const std::string& k : keys_sharing_a_slot(fixed, 1000)) slots.insert(seeded(k) & 1023);
        // 1000 keys thrown at random into 1024 slots fill about 640 of them.
        EXPECT_GT(slots.size(), 500u);
    }
}

// The seed is drawn for each process: one fixed in the code, whatever its
// value, would let keys be made in advance that collide in every process.
// The child of a death test in the "threadsafe" style is a fresh process
// that runs this test again up to EXPECT_EXIT (the default style forks, and
// the child would keep this process's seed); it finds the parent's hashes
// in the environment.
TEST(SeededKeyHash, DrawnAfreshInEachProcess) {
    constexpr const char* kParent = "CORVANE_TEST_PARENT_KEY_HASHES";
    const detail::SeededKeyHash seeded;
    std::string ours;
    for (std::string_view k : {"", "k", "a key", "a longer key of several words"})
        ours += std::to_string(seeded(k)) + " ";
    const bool child = std::getenv(kParent) != nullptr;
    if (!child) {
        ASSERT_EQ(setenv(kParent, ours.c_str(), 1), 0);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ours == std::getenv(kParent) ? 1 : 0), testing::ExitedWithCode(0), "");
    if (!child) unsetenv(kParent);
}

}  // namespace
}  // namespace corvane
