// Long lists whose values outgrow what a first reading keeps are read again in
// exact mode, sized once from the reading before: a list that doubled would
// hold its old storage beside the new at its last growth. Counts just past a
// power of two show it, as a doubled list's capacity would be the next one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "corvane/data_group.hpp"
#include "corvane/ltm.hpp"
#include "corvane/pool.hpp"
#include "corvane/virtual.hpp"
#include "test_support.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

std::string repeated(std::string_view unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

template <class T>
void expect_exact(const std::vector<T>& list, std::size_t n) {
    EXPECT_EQ(list.size(), n);
    EXPECT_EQ(list.capacity(), n);
}

constexpr std::size_t kN = 4097;

TEST(ListSizes, ObjectListsReadInExactModeAreSizedOnce) {
    const auto pool = Pool::parse(keep("ltm pool p {\n members {\n" + repeated("m {x} ", kN) + "}\n}\n"));
    ASSERT_TRUE(pool.ok());
    expect_exact(pool.value().members, kN);

    const auto profiles = Virtual::parse(keep("ltm virtual v {\n profiles {\n" + repeated("p {} ", kN) + "}\n}\n"));
    ASSERT_TRUE(profiles.ok());
    expect_exact(profiles.value().profiles, kN);

    const auto policies = Virtual::parse(keep("ltm virtual v {\n policies {\n" + repeated("p {\n}\n", kN) + "}\n}\n"));
    ASSERT_TRUE(policies.ok());
    expect_exact(policies.value().policies, kN);

    const auto vlans = Virtual::parse(keep("ltm virtual v {\n vlans { " + repeated("a ", kN) + "}\n}\n"));
    ASSERT_TRUE(vlans.ok());
    expect_exact(vlans.value().vlans, kN);
}

// A property given twice keeps its later block. The earlier list, long and
// read in exact mode, is not kept beside the result meanwhile: the result's
// list holds the later block alone, in storage sized for it.
TEST(ListSizes, AListThatALaterBlockReplacesIsReadWithoutItsValues) {
    const auto pool =
        Pool::parse(keep("ltm pool p {\n members {\n" + repeated("m {x} ", kN) + "}\n members {\n n {y}\n }\n}\n"));
    ASSERT_TRUE(pool.ok());
    ASSERT_EQ(pool.value().members.size(), 1u);
    EXPECT_EQ(pool.value().members[0].name.text, "n");
    EXPECT_EQ(pool.value().members.capacity(), 1u);

    const auto v = Virtual::parse(keep("ltm virtual v {\n vlans { " + repeated("a ", kN) + "}\n rules { c }\n vlans { b }\n" +
                                       " policies {\n" + repeated("p {\n}\n", kN) + " }\n policies {\n q {\n x\n }\n }\n" +
                                       " profiles {\n" + repeated("p {} ", kN) + "}\n profiles {\n r {}\n }\n}\n"));
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.value().vlans, std::vector<std::string_view>{"b"});
    EXPECT_EQ(v.value().rules, std::vector<std::string_view>{"c"});
    EXPECT_EQ(v.value().policies, (std::vector<PolicyEntry>{{"q", {"x"}}}));
    ASSERT_EQ(v.value().profiles.size(), 1u);
    EXPECT_EQ(v.value().profiles[0].name, "r");
    EXPECT_EQ(v.value().vlans.capacity() + v.value().policies.capacity() + v.value().profiles.capacity(), 3u);

    // The later block is the long one: it is kept whole, sized once (behind
    // the short block it replaces, which it is read after).
    const auto last = Pool::parse(keep("ltm pool p {\n members {\n n {y}\n }\n members {\n" + repeated("m {x} ", kN) + "}\n}\n"));
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.value().members.size(), kN);
    EXPECT_EQ(last.value().members.capacity(), kN + 1);
    EXPECT_EQ(last.value().members.back().name.text, "m");
}

// A snatpool that fails after reading the virtual server's lists as its own
// words: the memo knows where they end, so the server's first readings
// jump over them and learn no lengths. Exact mode then gathers the kept list
// in blocks and sizes it once, and still reads the replaced one without its
// values.
TEST(ListSizes, ListsOfUnknownLengthAreSizedOnceToo) {
    struct Keep final : LtmSink {
        std::vector<Virtual> virtuals;
        void add(Partition&&) override {}
        void add(Virtual&& v) override { virtuals.push_back(std::move(v)); }
        void add(Pool&&) override {}
        void add(SnatPool&&) override {}
        void add(DataGroup&&) override {}
    } sink;
    const std::string head = "ltm snatpool A {\n members { a\nltm virtual B {\n vlans { " + repeated("w ", kN) + "}\n";
    ASSERT_TRUE(LTM::parse(keep(head + " rules { r }\n}\n"), sink).ok());
    ASSERT_TRUE(LTM::parse(keep(head + " vlans { v }\n}\n"), sink).ok());
    ASSERT_EQ(sink.virtuals.size(), 2u);
    expect_exact(sink.virtuals[0].vlans, kN);
    EXPECT_EQ(sink.virtuals[1].vlans, std::vector<std::string_view>{"v"});
    EXPECT_EQ(sink.virtuals[1].vlans.capacity(), 1u);
}

TEST(ListSizes, EachRecordsBlockOfADataGroupIsSizedByItsOwnCount) {
    std::string first;
    for (std::size_t i = 0; i < 2 * kN; ++i) {
        first += 'k';
        first += std::to_string(i);
        first += " {\n data v\n}\n";
    }
    const std::string head = "ltm data-group internal d {\n records {\n";
    const auto one = DataGroup::parse(keep(head + first + "}\n}\n"));
    ASSERT_TRUE(one.ok());
    expect_exact(one.value().records, 2 * kN);

    // The later block replaces the earlier; the one key repeated merges to one
    // record in place, within the storage sized for the block as read.
    const auto two = DataGroup::parse(keep(head + first + "}\n records {\n" + repeated("k {\n data v\n}\n", kN) + "}\n}\n"));
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.value().records.size(), 1u);
    EXPECT_EQ(two.value().records.capacity(), kN);
}

}  // namespace
}  // namespace corvane
