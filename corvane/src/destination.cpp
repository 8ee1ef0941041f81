// Pool-member destinations: [/partition/]a.b.c.d[%rd]:port
#include "corvane/destination.hpp"

#include "detail.hpp"

namespace corvane {

namespace {

using detail::Ctx;
using detail::Sv;

// A scan of `bytes` bytes: a step of the reading, and one over the parse
// for each whole 64 bytes (a destination's text is read at most three times).
void scanned(std::size_t bytes) noexcept {
    work::detail::add(1);
    work::detail::add_global(work::Global::Destination, bytes / 64);
}

std::size_t ascii_digits(Sv s) noexcept {
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    scanned(n);
    return n;
}

// Zero or more "/", a run without "/", ":" and "%", then "/".
bool destination_partition(Sv& s, Sv& partition) noexcept {
    // Leading slashes are skipped before the partition name is looked for; when no name ends at
    // "/", `s` is left as it was, so the address is read from its start.
    Sv t = s;
    std::size_t slashes = 0;
    while (slashes < t.size() && t[slashes] == '/') ++slashes;
    t.remove_prefix(slashes);
    std::size_t n = t.find_first_of("/:%");
    if (n == Sv::npos) n = t.size();
    scanned(slashes + n);
    if (n == 0 || n == t.size() || t[n] != '/') return false;
    partition = t.substr(0, n);
    s = t.substr(n + 1);
    return true;
}

bool dotted_quad(Ctx& c, Sv& s, std::string& address) {
    Sv t = s;
    // Each of the four parts is one or more ASCII digits, copied as written with its dots.
    // `address` is written only once all four have read.
    std::string out;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (!detail::starts_with(t, '.')) return detail::fail(c, t, ErrorKind::Char);
            t.remove_prefix(1);
            out += '.';
        }
        std::size_t n = ascii_digits(t);
        if (n == 0) return detail::fail(c, t, ErrorKind::Digit);
        out.append(t.substr(0, n));
        scanned(n);
        t.remove_prefix(n);
    }
    address = std::move(out);
    s = t;
    return true;
}

bool parse_ipv4(Ctx& c, Sv& s, std::string& address) {
    Sv t = detail::skip_ws(c, s);
    if (!dotted_quad(c, t, address)) return false;
    s = detail::skip_ws(c, t);
    return true;
}

// "%" and digits; a number above 65535 reads as 65535.
bool destination_route_domain(Sv& s, std::uint16_t& rd) noexcept {
    if (!detail::starts_with(s, '%')) return false;
    std::size_t n = ascii_digits(s.substr(1));
    if (n == 0) return false;
    std::uint32_t value = 0;
    for (char ch : s.substr(1, n)) {
        // Clamping at every step keeps `value` within 655359, so it cannot overflow. For example,
        // "%70000" reads 7, 70, 700, 7000, then 70000 becomes 65535.
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
        if (value > 65535) value = 65535;
    }
    scanned(n);
    rd = static_cast<std::uint16_t>(value);
    s.remove_prefix(1 + n);
    return true;
}

bool destination_fields(Ctx& c, Sv& s, Destination& d) {
    Sv t = s;
    Sv partition;
    // The partition and route domain are optional, and the fields of `d` are kept when they are
    // absent. The address and the ":" are required.
    if (destination_partition(t, partition)) d.partition = partition;
    if (!parse_ipv4(c, t, d.address)) return false;
    std::uint16_t rd = 0;
    if (destination_route_domain(t, rd)) d.rd = rd;
    if (!detail::tag(c, t, ":")) return false;
    // The port is any run up to white space; it is not read as a number here.
    std::size_t n = detail::run_until<detail::kWs>(c, t);
    if (n == 0) return detail::fail(c, t, ErrorKind::IsNot);
    d.port = t.substr(0, n);
    s = t.substr(n);
    return true;
}

}  // namespace

ParseResult<Destination> parse_destination(std::string_view text) {
    work::detail::Parse counted(text.size());
    work::detail::Reading reading;
    Ctx c(text);
    Destination d;
    Sv t = detail::skip_ws(c, text);
    if (!destination_fields(c, t, d)) return c.err;
    // The result's remaining input starts after the white space that follows the port.
    return ParseResult<Destination>(detail::skip_ws(c, t), std::move(d));
}

}  // namespace corvane
