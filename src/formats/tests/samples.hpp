// Records and helpers shared by the writer tests: each writer's text as a
// string, and tables of named write calls with the text each must give.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "formats/formats.hpp"
#include "records/records.hpp"

namespace vantrel::samples {

template <class R>
std::string written(const R& r, void (*write)(const R&, std::string&)) {
    std::string out;
    write(r, out);
    return out;
}

template <class R>
std::string json(const R& r) {
    return written(r, formats::write_json<R>);
}
template <class R>
std::string yaml(const R& r) {
    return written(r, formats::write_yaml<R>);
}
template <class R>
std::string toml(const R& r) {
    return written(r, formats::write_toml<R>);
}

// The CSV text, or nothing when the record is refused.
template <class R>
std::optional<std::string> csv(const R& r) {
    std::string out;
    if (!formats::write_csv(r, out)) return std::nullopt;
    return out;
}

// A row of a writer table: its name, the write, and what it must give.
template <class T>
struct WriteCase {
    const char* name;
    std::function<T()> write;
    T expected;
};

template <class T, std::size_t N>
void expect_writes(const WriteCase<T> (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

// A virtual server with a bit of everything that is commonly set.
inline Virtual web_virtual() {
    Virtual v;
    v.name = "/Common/vs_web";
    v.destination = "/Common/10.1.10.20:443";
    v.description = "  ";
    v.partition = "Common";
    v.ip_protocol = "tcp";
    v.creation_time = "2023-01-10:08:00:00";
    v.profiles = {Profile{"/Common/tcp", std::nullopt}, Profile{"/Common/clientssl", "clientside"}};
    v.persist = Persistence{"/Common/cookie", "yes"};
    v.mask = "255.255.255.255";
    v.pool = "/Common/web_pool";
    v.snat = Snat{"automap", " "};
    v.translate_address = "enabled";
    v.translate_port = "enabled";
    v.vlans = {"/Common/external"};
    v.vlans_enabled = true;
    v.source = "0.0.0.0/0";
    v.rules = {"/Common/redirect"};
    v.policies = {Policy{"/Common/pol1", {"a", "b"}}};
    return v;
}

// A pool with one plain member and one that resolves through an FQDN.
inline Pool web_pool() {
    Pool p;
    p.name = "/Common/web_pool";
    PoolMember a;
    a.name = "10.1.1.1:80";
    a.destination = "10.1.1.1";
    a.session = "monitor-enabled";
    a.state = "up";
    a.fqdn = MemberFqdn{"disabled", "none"};
    a.monitor = "default";
    a.ratio = 1;
    PoolMember b;
    b.name = "node-b:443";
    b.destination = "node-b.example";
    b.priority_group = 2;
    b.fqdn = MemberFqdn{"enabled", "node-b.example"};
    b.monitor = "/Common/http";
    b.ratio = 5;
    p.members = {a, b};
    p.monitor = "/Common/http";
    p.min_active_members = 1;
    p.lb_mode = "least-connections-member";
    p.partition = "Common";
    return p;
}

inline DataGroup hosts_group() {
    DataGroup d;
    d.name = "/Common/hosts";
    d.records = {{"10.0.0.0/8", ""}, {"web", "10.1.1.1"}};
    d.type = "ip";
    return d;
}

inline SnatPool snat_pool() {
    SnatPool s;
    s.name = "/Common/snat1";
    s.members = {"/Common/10.2.0.1", "/Common/10.2.0.2"};
    s.partition = "Common";
    return s;
}

inline LTM small_ltm() {
    return LTM{{Partition{"Common", 0, ""}}, {web_virtual()}, {web_pool()}, {snat_pool()}, {hosts_group()}};
}

}  // namespace vantrel::samples
