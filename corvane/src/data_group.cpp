// "ltm data-group internal" blocks: description, records and type, at least
// one of them; any other line makes the block fail.
#include "corvane/data_group.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "corvane/unique_keys.hpp"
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
    std::size_t n = run_until<kWs | kQuote>(c, t);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = head(t, n);
    t.remove_prefix(n);
    if (starts_with(t, '"')) t.remove_prefix(1);
    s = t;
    return true;
}

// ws key ws "{" data-line "}"
bool record(Ctx& c, Sv& s, Sv& key, Sv& data) {
    Sv t = skip_ws(c, s);
    if (!optionally_quoted(c, t, key)) return false;
    t = skip_ws(c, t);
    if (!tag(c, t, "{")) return false;
    if (!quoted_key_value_line(c, t, "data", data)) return false;
    if (!tag(c, t, "}")) return false;
    s = t;
    return true;
}


bool records_block(Ctx& c, Sv& s, DataGroupRecords& out) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, "records")) return false;
    t = skip_ws(c, t);
    if (!starts_with(t, '{')) return fail(c, t, ErrorKind::Char);
    t = skip_ws(c, after(t, 1));

    // Records separated by required white space.
    ChainRun run(c, Chain::DataGroupRecords);
    DataGroupRecords& list = c.records;
    list.clear();
    ListValues<DataGroupRecords::value_type> values(c, &list, Chain::DataGroupRecords, t);
    auto elem = [&](Sv& u) {
        Sv key, data;
        if (!record(c, u, key, data)) return false;
        if (c.keep_value(u, sizeof(DataGroupRecords::value_type))) values.emplace_back() = {key, data};
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    auto close = [&](Sv& u) {
        u = skip_ws(c, u);
        if (!starts_with(u, '}')) return fail(c, u, ErrorKind::Char);
        u = skip_ws(c, after(u, 1));
        return true;
    };
    if (!separated_list(c, t, &run, elem, sep) || !run.finish(t, close)) return false;
    values.done(t);
    // The block's records as read; merge_records makes their keys unique
    // once the data group reads.
    out.swap(list);
    work::detail::add_global(work::Global::Values, out.size());
    s = t;
    return true;
}

// Keys once each, in the order they first appear; a later value replaces.
// In place, through an index of positions that grows with the keys kept:
// the records as read are all that the merge holds, where a second list and
// an index sized for every record held three times as much.
void merge_records(Ctx& c, DataGroupRecords& records) {
    const std::size_t n = records.size();
    if (n >= UINT32_MAX) {
        DataGroupRecords& read = c.records;
        read.swap(records);
        UniqueKeyList<DataGroupRecords::value_type> unique(records, read.size());
        for (const auto& [key, value] : read) {
            work::detail::call_global(work::Global::ObjectValues, key.size());  // hashed and compared
            unique.put(key, value);
        }
        return;
    }
    constexpr std::size_t kDirect = 16;  // lists this short are searched directly
    constexpr std::size_t kLeastSlots = 256;
    const detail::SeededKeyHash hash;
    std::vector<std::uint32_t> index;  // a kept record's position plus one; 0 where none
    std::size_t kept = 0;
    auto slot_of = [&](Sv key) {
        const std::size_t mask = index.size() - 1;
        auto i = hash(key) & mask;
        while (index[i] != 0 && records[index[i] - 1].first != key) i = (i + 1) & mask;
        return i;
    };
    auto rebuild = [&](std::size_t slots) {
        work::detail::add_global(work::Global::ObjectValues, 1 + slots / 16);
        index.assign(slots, 0);
        for (std::size_t j = 0; j < kept; ++j) {
            work::detail::call_global(work::Global::ObjectValues, records[j].first.size());  // hashed again
            index[slot_of(records[j].first)] = static_cast<std::uint32_t>(j + 1);
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Sv key = records[i].first;
        work::detail::call_global(work::Global::ObjectValues, key.size());  // hashed and compared
        std::size_t at = kept;
        if (n <= kDirect) {
            at = 0;
            while (at < kept && records[at].first != key) ++at;
        } else {
            // Sized at first for a quarter of the records as distinct keys:
            // a few keys repeated hold little, many keys are hashed again
            // less often. At least 1 KB: the groups of up to 128 distinct
            // keys, most of them, hash each key once.
            if (index.empty()) rebuild(std::bit_ceil(std::max<std::size_t>(kLeastSlots, n / 2)));
            const std::size_t slot = slot_of(key);
            if (index[slot] != 0) {
                at = index[slot] - 1;
            } else {
                index[slot] = static_cast<std::uint32_t>(kept + 1);
            }
        }
        if (at < kept) {
            records[at].second = records[i].second;
            continue;
        }
        records[kept++] = records[i];
        if (2 * kept > index.size() && !index.empty()) rebuild(2 * index.size());
    }
    records.resize(kept);
}

// Description, records or type, in this order; only the one whose keyword
// begins like the line is tried. When none reads, the type's error stands:
// "Tag" at the line, unless the line begins with "type".
bool data_group_item(Ctx& c, Sv& s, DataGroup& d) {
    Sv t = skip_ws(c, s);
    switch (char_at(t, 0)) {
        case 'd':
            if (!quoted_key_value_line(c, t, "description", d.description)) return fail(c, t, ErrorKind::Tag);
            break;
        case 'r':
            if (!records_block(c, t, d.records)) return fail(c, t, ErrorKind::Tag);
            break;
        case 't':
            if (!quoted_key_value_line(c, t, "type", d.type)) return false;
            break;
        default:
            return fail(c, t, ErrorKind::Tag);
    }
    s = t;
    return true;
}

}  // namespace

bool parse_data_group(Ctx& c, Sv& s, DataGroup& d) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true}>(c, t, "ltm data-group internal", name)) return false;

    reset_keeping_lists(d, &DataGroup::records);
    d.name = LtmPath{name};
    auto item = [&](Sv& u) { return data_group_item(c, u, d); };
    if (!block_body(c, t, Chain::DataGroupItems, true, item)) return false;  // one or more properties
    trim_path(d.name);
    merge_records(c, d.records);
    s = t;
    return true;
}

}  // namespace detail

ParseResult<DataGroup> DataGroup::parse(std::string_view input) {
    return detail::parse_entry<DataGroup>(input, detail::parse_data_group);
}

}  // namespace corvane
