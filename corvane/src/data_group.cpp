// "ltm data-group internal" blocks: description, records and type, at least
// one of them; any other line makes the block fail.
#include "corvane/data_group.hpp"

#include <cstdint>
#include <cstring>

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {
namespace {

// An optional double quote, a run up to white space or a double quote, an
// optional double quote.
bool optionally_quoted(Ctx& c, Sv& s, Sv& out) {
    Sv t = s;
    if (starts_with(t, '"')) t.remove_prefix(1);
    std::size_t n = run_until(t, kWs | kQuote);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = t.substr(0, n);
    t.remove_prefix(n);
    if (starts_with(t, '"')) t.remove_prefix(1);
    s = t;
    return true;
}

// ws key ws "{" data-line "}"
bool record(Ctx& c, Sv& s, Sv& key, Sv& data) {
    Sv t = skip_ws(s);
    if (!optionally_quoted(c, t, key)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "{")) return false;
    if (!quoted_key_value_line(c, t, "data", data)) return false;
    if (!tag(c, t, "}")) return false;
    s = t;
    return true;
}

// The hash of a key for the index below: eight bytes at a time, each folded
// in with a wide multiply. Inline, where std::hash makes a call per key, and
// the records of a data group are many and short.
inline std::uint64_t key_hash(Sv key) noexcept {
    auto mix = [](std::uint64_t x) {
        const unsigned __int128 m = static_cast<unsigned __int128>(x) * 0x9FB21C651E98DF25u;
        return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
    };
    std::uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = mix(h ^ word);
    }
    if (n != 0) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        h = mix(h ^ word);
    }
    return mix(h);
}

// Keys once each, in the order they first appear; a later value replaces.
DataGroupRecords build_records(const DataGroupRecords& list) {
    DataGroupRecords out;
    out.reserve(list.size());
    if (list.size() <= 16) {
        for (const auto& entry : list) {
            // A copy, not a structured binding: lambdas may capture those
            // only from clang 16 on.
            Sv key = entry.first;
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
            if (it == out.end()) {
                out.emplace_back(key, entry.second);
            } else {
                it->second = entry.second;
            }
        }
        return out;
    }
    // Open addressing over indices into `out`, at most half full: one
    // allocation, where a node-based map makes one per key.
    std::size_t slots = 32;
    while (slots < 2 * list.size()) slots *= 2;
    constexpr std::size_t kEmpty = SIZE_MAX;
    std::vector<std::size_t> index(slots, kEmpty);
    const std::size_t mask = slots - 1;
    for (const auto& [key, value] : list) {
        std::size_t i = static_cast<std::size_t>(key_hash(key)) & mask;
        while (index[i] != kEmpty && out[index[i]].first != key) i = (i + 1) & mask;
        if (index[i] == kEmpty) {
            index[i] = out.size();
            out.emplace_back(key, value);
        } else {
            out[index[i]].second = value;
        }
    }
    return out;
}

bool records_block(Ctx& c, Sv& s, DataGroupRecords& out) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "records")) return false;
    t = skip_ws(t);
    if (!starts_with(t, '{')) return fail(c, t, ErrorKind::Char);
    t = skip_ws(t.substr(1));

    // Records separated by required white space.
    ChainRun run(c, Chain::DataGroupRecords);
    DataGroupRecords list;
    auto elem = [&](Sv& u) {
        Sv key, data;
        if (!record(c, u, key, data)) return false;
        list.emplace_back(key, data);
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    if (!separated_list(c, t, &run, elem, sep)) return false;
    t = skip_ws(t);
    if (!starts_with(t, '}')) {
        fail(c, t, ErrorKind::Char);
        return run.failed();
    }
    s = skip_ws(t.substr(1));
    out = build_records(list);
    return true;
}

// Description, records or type, in this order; the type's error stands.
bool data_group_item(Ctx& c, Sv& s, DataGroup& d) {
    return quoted_key_value_line(c, s, "description", d.description) || records_block(c, s, d.records) ||
           quoted_key_value_line(c, s, "type", d.type);
}

}  // namespace

bool parse_data_group(Ctx& c, Sv& s, DataGroup& d) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true}>(c, t, "ltm data-group internal", name)) return false;

    d = DataGroup{};
    d.name = LtmPath::make(name);
    auto item = [&](Sv& u) { return data_group_item(c, u, d); };
    if (!block_body(c, t, Chain::DataGroupItems, true, item)) return false;  // one or more properties
    s = t;
    return true;
}

}  // namespace detail

ParseResult<DataGroup> DataGroup::parse(std::string_view input) {
    return detail::parse_entry<DataGroup>(input, detail::parse_data_group);
}

}  // namespace corvane
