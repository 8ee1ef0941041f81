// Record texts: owned texts behave as std::string does, whatever their
// length; a store's texts are borrowed, stay intact as the store grows and
// moves, and every copy of them owns its bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/record_text.hpp"
#include "records/records.hpp"

namespace vantrel {
namespace {

// Lengths around the inline limit, and one far past it.
const std::vector<std::string> kSamples = {
    "", "a", std::string(Text::kInline - 1, 'b'), std::string(Text::kInline, 'c'), std::string(Text::kInline + 1, 'd'),
    std::string(1000, 'e'),
};

TEST(Text, OwnedTextsKeepTheirBytes) {
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.size());
        Text t(s);
        EXPECT_EQ(t, s);
        EXPECT_EQ(t.size(), s.size());
        EXPECT_EQ(t.empty(), s.empty());
        EXPECT_FALSE(t.is_borrowed());

        Text copy(t);
        EXPECT_EQ(copy, s);
        EXPECT_TRUE(s.empty() || copy.data() != t.data());

        Text moved(std::move(t));
        EXPECT_EQ(moved, s);
        EXPECT_TRUE(t.empty());  // NOLINT: the moved-from state is specified

        Text assigned = "x";
        assigned = moved;
        EXPECT_EQ(assigned, s);
        assigned = std::move(copy);
        EXPECT_EQ(assigned, s);
        EXPECT_EQ(std::string("<") + assigned + ">", "<" + s + ">");
    }
}

TEST(Text, AssignsFromItsOwnBytes) {
    for (const auto& s : kSamples) {
        if (s.size() < 2) continue;
        SCOPED_TRACE(s.size());
        Text t(s);
        t.assign(t.view().substr(1));
        EXPECT_EQ(t, s.substr(1));
        const Text& same = t;
        t = same;
        EXPECT_EQ(t, s.substr(1));
    }
}

TEST(Text, Compares) {
    EXPECT_EQ(Text("abc"), Text("abc"));
    EXPECT_NE(Text("abc"), Text("abd"));
    EXPECT_LT(Text("abc"), Text("abd"));
    EXPECT_EQ(Text(std::string(40, 'z')), std::string(40, 'z'));
    EXPECT_NE(Text(std::string(40, 'z')), std::string(41, 'z'));
}

TEST(TextStore, KeepsLongTextsAndBorrowsThem) {
    TextStore store;
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.size());
        Text t = store.keep(s);
        EXPECT_EQ(t, s);
        EXPECT_EQ(t.is_borrowed(), s.size() > Text::kInline);
        EXPECT_NE(static_cast<const void*>(t.data()), static_cast<const void*>(s.data()));
    }
}

// Texts stay intact across chunks (a text longer than a chunk included),
// after the store moves (with its LTM, the one owner that moves a store),
// and their copies after the store is gone.
TEST(TextStore, TextsOutliveGrowthAndMovesCopiesOutliveTheStore) {
    auto owner = std::make_unique<LTM>();
    std::vector<std::string> want;
    std::vector<Text> kept;
    for (int i = 0; i < 20000; ++i) {
        std::size_t n = (i % 5000 == 1) ? (3u << 20) / 2 : Text::kInline + 1 + static_cast<std::size_t>(i % 61);
        want.push_back(std::string(n, static_cast<char>('a' + i % 26)));
        kept.push_back(owner->text_store().keep(want.back()));
    }
    LTM moved(std::move(*owner));
    owner.reset();
    std::vector<Text> copies;
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(kept[i], want[i]) << i;
        copies.push_back(kept[i]);
        EXPECT_FALSE(copies.back().is_borrowed());
    }
    kept.clear();
    { LTM gone(std::move(moved)); }
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(copies[i], want[i]) << i;
}

TEST(TextStore, CopiesStartEmptyAndNeverMakeRecordsDiffer) {
    TextStore a;
    Text t = a.keep(std::string(100, 'q'));
    TextStore b(a);
    Text u = b.keep(std::string(100, 'r'));
    EXPECT_EQ(t, std::string(100, 'q'));
    EXPECT_EQ(u, std::string(100, 'r'));
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace vantrel
