// The built-in service-name table.
#include "corvane/service_ports.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace corvane {
namespace {

// Each name gives one port, but two names may share a port (ms-wbt-server and rdp both give 3389).
// The lookup is case-sensitive, so mon and Mon are separate entries with different ports.
TEST(ServicePorts, Lookups) {
    struct Case {
        std::string_view name;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"tcpmux", 1},        {"echo", 7},         {"ftp-data", 20},      {"ftp", 21},        {"ssh", 22},
        {"telnet", 23},       {"smtp", 25},        {"domain", 53},        {"http", 80},       {"kerberos", 88},
        {"ntp", 123},         {"snmptrap", 162},   {"https", 443},        {"microsoft-ds", 445}, {"submission", 587},
        {"ms-sql-s", 1433},   {"nfs", 2049},       {"mysql", 3306},       {"ms-wbt-server", 3389}, {"rdp", 3389},
        {"postgres", 5432},   {"webcache", 8080},  {"pcsync-https", 8443}, {"memcache", 11211}, {"mon", 2583},
        {"Mon", 9255},        {"CAIlic", 216},     {"tfido", 60177},      {"fido", 60179},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service_port(c.name), c.port);
    }
}

// Any name not found gives 65535. The list shows that nothing is case-folded or trimmed ("HTTP", "
// http"), that the empty name is not found, and that the whole view counts: "http\0" carries its
// NUL and misses.
TEST(ServicePorts, NamesNotInTheTable) {
    using namespace std::string_view_literals;
    for (std::string_view name : {"HTTP"sv, "Http"sv, " http"sv, "http "sv, "pop3"sv, "syslog"sv, "www"sv, ""sv, "x11"sv,
                                  "http-alt"sv, "postgresql"sv, "smtps"sv, "zzzzzz"sv, "a"sv, "http\0"sv}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(service_port(name), 65535);
    }
}

// The whole reference table, when it is at hand beside the project.
TEST(ServicePorts, MatchesTheReferenceTable) {
    std::ifstream in(VANTREL_SOURCE_DIR "/../shared/data/service-ports.tsv");
    // Without the file the test is skipped, not failed.
    if (!in) GTEST_SKIP() << "reference table ../shared/data/service-ports.tsv not found beside the project";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        // Each row is a name, a tab, then the port; a row without a tab stops the test at that
        // row.
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(service_port(line.substr(0, tab)), std::stoi(line.substr(tab + 1))) << line;
        ++rows;
    }
    // The row count pins the table's size, so a file cut short fails even when every row it has
    // matches.
    EXPECT_EQ(rows, 4887);
}

}  // namespace
}  // namespace corvane
