// An LTM and the store its texts borrow from cannot be parted: its lists
// leave only as copies, which own their texts, and its store moves only with
// it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/records.hpp"

namespace vantrel {
namespace {

// `std::move(ltm.pools)`, the move that public lists allowed, does not
// compile; what the accessors give is const, so a move from it copies.
template <class L>
concept PoolsMovableOut = requires(L& l) {
    std::vector<Pool>(std::move(l.pools));
};
static_assert(!PoolsMovableOut<LTM>);

template <class List>
constexpr bool is_const_view = std::is_lvalue_reference_v<List> && std::is_const_v<std::remove_reference_t<List>>;
static_assert(is_const_view<decltype(std::declval<LTM&>().partitions())>);
static_assert(is_const_view<decltype(std::declval<LTM&>().virtual_servers())>);
static_assert(is_const_view<decltype(std::declval<LTM&>().pools())>);
static_assert(is_const_view<decltype(std::declval<LTM&>().snat_pools())>);
static_assert(is_const_view<decltype(std::declval<LTM&>().data_groups())>);

// The store a builder reaches cannot be moved or swapped away from its LTM,
// which itself moves freely.
static_assert(!std::is_move_constructible_v<TextStore> && !std::is_move_assignable_v<TextStore>);
static_assert(!std::is_swappable_v<TextStore>);
static_assert(std::is_nothrow_move_constructible_v<LTM> && std::is_nothrow_move_assignable_v<LTM>);

// An LTM with one pool whose name borrows from its store, built as the
// builders build one.
LTM ltm_with_a_borrowed_name(const std::string& name) {
    LTM ltm;
    std::vector<Pool> pools(1);
    pools[0].name = ltm.text_store().keep(name);
    ltm.set_pools(std::move(pools));
    return ltm;
}

TEST(Ltm, ListsLeaveOnlyAsCopiesThatOwnTheirTexts) {
    const std::string name(40, 'p');
    auto ltm = std::make_unique<LTM>(ltm_with_a_borrowed_name(name));
    ASSERT_TRUE(ltm->pools().at(0).name.is_borrowed());

    std::vector<Pool> taken = std::move(ltm->pools());  // NOLINT: a move from a const list copies
    LTM moved = std::move(*ltm);
    ltm.reset();
    EXPECT_TRUE(moved.pools().at(0).name.is_borrowed());
    EXPECT_FALSE(taken.at(0).name.is_borrowed());
    EXPECT_EQ(taken.at(0).name, name);
    EXPECT_EQ(moved.pools(), taken);
}

}  // namespace
}  // namespace vantrel
