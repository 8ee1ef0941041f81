// Key/value lists with each key once, in first-appearance order.
#include "corvane/unique_keys.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvane
