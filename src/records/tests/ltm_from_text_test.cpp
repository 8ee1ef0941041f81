// A whole configuration read into records: the same records as converting
// each parsed object on its own, with the longer texts borrowed from the
// LTM's store; copies own their texts and outlive the original.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "records/from_parsed.hpp"
#include "records/ltm_from_text.hpp"

namespace vantrel {
namespace {

std::string example() {
    std::ifstream in(std::filesystem::path(VANTREL_SOURCE_DIR) / "examples" / "datacenter.conf", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Texts past the inline limit in every kind of field.
const char* const kLongTexts = R"(ltm virtual /Common/virtual_server_with_a_long_name {
    destination /Common/10.100.200.100:8443
    description "a description that is long enough"
    creation-time 2020-01-01T00:00:00Z
    pool /Common/pool_with_a_long_name
    profiles {
        /Common/profile_with_a_long_name {
            context clientside
        }
    }
    rules {
        /Common/rule_with_a_long_name
    }
    policies {
        /Common/policy_with_a_long_name { }
    }
}
ltm pool /Common/pool_with_a_long_name {
    members {
        /Common/member_with_a_long_name:443 {
            address 10.100.200.101
        }
    }
}
ltm snatpool /Common/snat_pool_with_a_long_name {
    members {
        /Common/10.100.200.102
    }
}
ltm data-group internal /Common/data_group_with_a_long_name {
    records {
        key_with_a_long_name {
            data "data with a long value"
        }
    }
    type string
}
)";

// The records that each object's own conversion gives, every text owned.
LTM converted_one_by_one(std::string_view text) {
    auto parsed = corvane::LTM::parse(text);
    EXPECT_TRUE(parsed.ok());
    const auto& p = parsed.value();
    LTM ltm;
    ltm.set_partitions(collect_from_parsed(p.partitions));
    ltm.set_virtual_servers(collect_from_parsed(p.virtual_servers));
    ltm.set_pools(collect_from_parsed(p.pools));
    ltm.set_snat_pools(collect_from_parsed(p.snat_pools));
    ltm.set_data_groups(collect_from_parsed(p.data_groups));
    return ltm;
}

// Whether the long texts of kLongTexts are borrowed in `ltm`.
std::vector<bool> borrowed_long_texts(const LTM& ltm) {
    const Virtual& v = ltm.virtual_servers().at(0);
    const DataGroup& d = ltm.data_groups().at(0);
    return {v.name.is_borrowed(),
            v.destination.is_borrowed(),
            v.description.is_borrowed(),
            v.creation_time->is_borrowed(),
            v.pool.is_borrowed(),
            v.profiles.at(0).name.is_borrowed(),
            v.rules.at(0).is_borrowed(),
            v.policies.at(0).first.is_borrowed(),
            ltm.pools().at(0).name.is_borrowed(),
            ltm.pools().at(0).members.at(0).name.is_borrowed(),
            ltm.snat_pools().at(0).name.is_borrowed(),
            d.name.is_borrowed(),
            d.records.at(0).first.is_borrowed(),
            d.records.at(0).second.is_borrowed()};
}

std::string repeated(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(LtmFromText, SameRecordsAsEachObjectConvertedAlone) {
    const std::string texts[] = {
        example(), kLongTexts, "", "ltm pool p {\n",
        // Records of each kind in several blocks; records that outweigh
        // twice their text, whose blocks hand their pages back as they are
        // emptied; and long lists in one object, handed back as they are
        // read.
        repeated(kLongTexts, 5000),
        repeated("ltm virtual /Common/v {\nx\n}\nltm pool /Common/p {\n}\nltm snatpool /Common/s {\n}\n", 20000),
        "ltm pool p {\n    members {\n" + repeated("        m:1 {\n            ratio 2\n        }\n", 20000) +
            "    }\n}\nltm snatpool s {\n    members {\n" + repeated("        a\n", 40000) + "    }\n}\n"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        auto result = ltm_from_text(text);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), converted_one_by_one(text));
    }
}

TEST(LtmFromText, LongTextsBorrowedCopiesOwnAndOutliveTheOriginal) {
    auto result = ltm_from_text(kLongTexts);
    ASSERT_TRUE(result.ok());
    auto original = std::make_unique<LTM>(std::move(result).value());
    EXPECT_EQ(borrowed_long_texts(*original), std::vector<bool>(14, true));
    EXPECT_FALSE(original->virtual_servers().at(0).profiles.at(0).context->is_borrowed());  // short: inline

    LTM copy = *original;
    EXPECT_EQ(borrowed_long_texts(copy), std::vector<bool>(14, false));
    LTM moved = std::move(*original);
    original.reset();
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(copy, converted_one_by_one(kLongTexts));
}

}  // namespace
}  // namespace vantrel
