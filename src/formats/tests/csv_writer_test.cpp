/*
 * Checks the CSV writer against the schema's write rules. Each case builds a record and expects a
 * header of the written keys, in table order, followed by one row of their values. When nothing is
 * expected, the writer must refuse the record, which happens when a written value does not fit in
 * one field, such as a nested record or a list. The quoting test sends texts through the first
 * column of a MemberFqdn.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "samples.hpp"

namespace vantrel {
namespace {

using samples::csv;

// Fills every virtual key that fits in one field. The snat of a blank type and empty pool is left
// out by SnatNotBlank, and the empty lists are dropped by NonEmpty. A persist without a default is
// written as its name alone, "/Common/cookie".
Virtual flat_virtual() {
    Virtual v;
    v.name = "/Common/vs";
    v.destination = "/Common/10.0.0.1:80";
    v.description = "web";
    v.partition = "Common";
    v.ip_protocol = "tcp";
    v.creation_time = "t1";
    v.last_modified_time = "t2";
    v.persist = Persistence{"/Common/cookie", std::nullopt};
    v.fallback_persistance = "/Common/source_addr";
    v.mask = "255.255.255.255";
    v.pool = "/Common/p";
    v.snat = Snat{" ", ""};
    v.translate_address = "enabled";
    v.translate_port = "disabled";
    v.vlans_enabled = true;
    v.source = "0.0.0.0/0";
    v.disabled = true;
    v.fw_enforced_policy = "/Common/fw";
    return v;
}

// The monitor "default" and ratio 1 equal the default member's, so their NotDefault rules drop
// them, and only the fqdn decides whether a second key appears. The fqdn {"disabled", "none"} is
// dropped the same way.
PoolMember member_with_fqdn(std::string autopopulate, std::string name) {
    PoolMember m;
    m.name = "m";
    m.fqdn = MemberFqdn{std::move(autopopulate), std::move(name)};
    m.monitor = "default";
    m.ratio = 1;
    return m;
}

// The fqdn comparison is exact, so "Disabled" differs from the default "disabled". That fqdn is
// written as a nested record, which the CSV writer refuses. A pool with members, an LTM, a data
// group's records and a snat pool's members are refused the same way, because their lists are
// written.
TEST(CsvWriter, Outcomes) {
    // Nothing expected: the record is refused.
    const samples::WriteCase<std::optional<std::string>> cases[] = {
        {"profile", [] { return csv(Profile{"tcp", std::nullopt}); }, "name\ntcp\n"},
        {"profile with empty name: one empty field", [] { return csv(Profile{"", std::nullopt}); },
         "name\n\"\"\n"},
        {"profile with context", [] { return csv(Profile{"a", ""}); }, "name,context\na,\n"},
        {"snat with blank pool", [] { return csv(Snat{"snat", " "}); }, "type\nsnat\n"},
        {"new snat", [] { return csv(Snat{"", " "}); }, "type\n\"\"\n"},
        {"member fqdn", [] { return csv(MemberFqdn{"enabled", "h"}); }, "autopopulate,name\nenabled,h\n"},
        {"member fqdn of empty texts", [] { return csv(MemberFqdn{"", ""}); }, "autopopulate,name\n,\n"},
        {"partition", [] { return csv(Partition{"Common", 0, " "}); }, "name,default-route-domain\nCommon,0\n"},
        {"partition with description", [] { return csv(Partition{"P", 7, "d"}); },
         "name,default-route-domain,description\nP,7,d\n"},
        {"member with the default fqdn", [] { return csv(member_with_fqdn("disabled", "none")); }, "name\nm\n"},
        {"member with every key",
         [] { return csv(PoolMember{"m", "10.0.0.1", 3, "user-enabled", "up", {"disabled", "none"}, "/Common/h", 0}); },
         "name,destination,priority-group,session,state,monitor,ratio\nm,10.0.0.1,3,user-enabled,up,/Common/h,0\n"},
        {"member with fqdn enabled", [] { return csv(member_with_fqdn("enabled", "h")); }, std::nullopt},
        {"member with fqdn Disabled: written, refused", [] { return csv(member_with_fqdn("Disabled", "none")); },
         std::nullopt},
        {"member with an fqdn name: written, refused", [] { return csv(member_with_fqdn("disabled", "h")); },
         std::nullopt},
        {"pool without members", [] { return csv(Pool{"p", {}, "", "", 0, "round-robin", "Common"}); }, "name\np\n"},
        {"pool with every key but members", [] { return csv(Pool{"p", {}, "m", "d", 2, "ratio", "P"}); },
         "name,monitor,description,min-active-members,load-balancing-mode,partition\np,m,d,2,ratio,P\n"},
        {"pool with a member", [] { return csv(samples::web_pool()); }, std::nullopt},
        {"new virtual", [] { return csv(Virtual{}); },
         "name,destination,ip-protocol,mask,translate_address,translate_port,source\n,,,,,,\n"},
        {"flat virtual", [] { return csv(flat_virtual()); },
         "name,destination,description,partition,ip-protocol,creation-time,last-modified-time,persist,"
         "fallback-persistence,mask,pool,translate_address,translate_port,vlans_enabled,source,disabled,"
         "fw_enforced_policy\n/Common/vs,/Common/10.0.0.1:80,web,Common,tcp,t1,t2,/Common/cookie,"
         "/Common/source_addr,255.255.255.255,/Common/p,enabled,disabled,true,0.0.0.0/0,true,/Common/fw\n"},
        {"virtual with a persist default",
         [] {
             // A persist that holds a default no longer fits in one field, so the whole virtual is
             // refused.
             Virtual v = flat_virtual();
             v.persist->default_ = "yes";
             return csv(v);
         },
         std::nullopt},
        {"virtual with a vlan",
         [] {
             // A single vlan makes the list non-empty, so NonEmpty writes it and the record is
             // refused.
             Virtual v;
             v.vlans = {"a"};
             return csv(v);
         },
         std::nullopt},
        {"virtual with a written snat",
         [] {
             // A non-blank type makes SnatNotBlank write the snat as a nested record.
             Virtual v;
             v.snat = Snat{"automap", ""};
             return csv(v);
         },
         std::nullopt},
        {"virtual with a policy",
         [] {
             Virtual v;
             v.policies = {{"p", {}}};
             return csv(v);
         },
         std::nullopt},
        {"empty ltm", [] { return csv(LTM{}); }, std::nullopt},
        {"data group without records", [] { return csv(DataGroup{"g", {}, "", "t"}); }, std::nullopt},
        {"snat pool without members", [] { return csv(SnatPool{"s", {}, ""}); }, std::nullopt},
    };
    // Runs each case and compares the writer's output, or its refusal, with the expected value.
    samples::expect_writes(cases);
}

// A field is quoted only when it holds a comma, a quotation mark, a line feed or a carriage
// return. Quotation marks inside are doubled, so a lone '"' becomes four of them. Blanks, tabs,
// semicolons and non-ASCII bytes pass through unchanged.
TEST(CsvWriter, Quoting) {
    struct Case {
        const char* name;
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"comma", "a,b", "\"a,b\""},
        {"quotation marks doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"blanks, tab, semicolon: as is", " a\tb;c ", " a\tb;c "},
        {"non-ASCII: as is", "\xc3\xa9\xe2\x80\xa8", "\xc3\xa9\xe2\x80\xa8"},
        {"a quotation mark alone", "\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed name "x" keeps the second column unquoted, so only the first field varies.
        EXPECT_EQ(csv(MemberFqdn{c.text, "x"}), "autopopulate,name\n" + c.field + ",x\n");
    }
}

}  // namespace
}  // namespace vantrel
