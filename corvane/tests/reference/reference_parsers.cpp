// A frozen copy of the grammar pieces and the five object parsers, and the
// entry points of the reference (ltm_reference.hpp) for single objects.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "ltm_reference.hpp"
#include "reference_detail.hpp"
#include "reference_objects.hpp"

namespace corvane::reference {

namespace detail {

// ---- grammar

std::optional<std::uint16_t> read_u16(Sv text) noexcept {
    // An optional '+', then one or more decimal digits and nothing else. Examples: "+80" gives 80,
    // "0080" gives 80, "65536" gives nothing, "+" gives nothing (empty after the sign), and "-1"
    // gives nothing.
    if (starts_with(text, '+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // The value is checked after each digit, so it never goes past 655359 (65535 * 10 + 9), well
    // inside 32 bits.
    std::uint32_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool key_value(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = s;
    if (!tag(c, t, keyword)) return false;
    std::size_t blanks = run_in(t, kBlanks);
    // This rejects a longer word that begins with the keyword. Example: "masks x" matches "mask",
    // then finds no blank before "s".
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    std::size_t n = run_until(t, kEol);
    // A keyword followed only by blanks and the end of the line has no value and fails here.
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    value = t.substr(0, n);
    s = t.substr(n);
    return true;
}

// Leading white space is allowed, and `s` moves only on success.
bool line_property(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = skip_ws(s);
    if (!key_value(c, t, keyword, value)) return false;
    s = t;
    return true;
}

// Any run of double quotes on either side is stripped, and the value stops at a quote or the end
// of the line. Example: `type "string"` gives `string`. Trailing white space is consumed on
// success.
bool quoted_key_value_line(Ctx& c, Sv& s, Sv keyword, Sv& value) {
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    std::size_t blanks = run_in(t, kBlanks);
    if (blanks == 0) return fail(c, t, ErrorKind::IsA);
    t.remove_prefix(blanks);
    t.remove_prefix(run_in(t, kQuote));
    std::size_t n = run_until(t, kQuote | kEol);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    value = t.substr(0, n);
    t.remove_prefix(n);
    t.remove_prefix(run_in(t, kQuote));
    s = skip_ws(t);
    return true;
}

namespace {

// A word of a word list: a double-quoted run, else a bare run up to white
// space or "}".
bool word(Ctx& c, Sv& t, Sv& out) noexcept {
    // The quoted form needs a non-empty run and a closing quote on the same line; otherwise the
    // word is read bare. So `""` becomes the two-character bare word `""`.
    if (starts_with(t, '"')) {
        std::size_t n = run_until(t.substr(1), kQuote | kEol);
        if (n > 0 && n + 1 < t.size() && t[n + 1] == '"') {
            out = t.substr(1, n);
            t.remove_prefix(n + 2);
            return true;
        }
    }
    // A bare word stops at white space or "}". An unclosed quote is therefore kept as part of the
    // word.
    std::size_t n = run_until(t, kWs | kClose);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = t.substr(0, n);
    t.remove_prefix(n);
    return true;
}

// A line of a skipped block: blanks belong to it, a tab ends it.
bool block_line(Ctx& c, Sv& t, Sv& out) noexcept {
    // The line stops at a tab, the end of the line or "}", so blanks inside it are kept.
    std::size_t n = run_until(t, kTab | kEol | kClose);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    out = t.substr(0, n);
    t.remove_prefix(n);
    return true;
}

}  // namespace

// Each word is pushed as soon as it is read, so after a failure partway through, `words` may
// already hold some words. Passing nullptr only checks the syntax. White space after "}" is
// consumed on success.
bool word_list_block(Ctx& c, Sv& s, std::vector<Sv>* words) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
    ChainRun run(c, Chain::Words);
    auto elem = [&](Sv& u) {
        Sv w;
        if (!word(c, u, w)) return false;
        if (words != nullptr) words->push_back(w);
        return true;
    };
    if (!separated_list(c, t, &run, elem, space0)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    s = skip_ws(t);
    return true;
}

// Pairs are appended in the order read, and duplicate keys are kept.
bool key_value_block(Ctx& c, Sv& s, Sv keyword, KeyValuePairs& pairs) {
    return key_value_block_each(c, s, keyword, [&](Sv key, Sv value) { pairs.emplace_back(key, value); });
}

// The word is everything up to the first white space. So "name{" is taken whole as the word, and
// the "{" that must follow is then missing. Unlike word_list_block, `s` ends right after "}" and
// trailing white space is not skipped.
bool skip_block(Ctx& c, Sv& s, Sv* word_out, std::vector<Sv>* lines) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv word = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
    ChainRun run(c, Chain::BlockLines);
    auto elem = [&](Sv& u) {
        Sv line;
        if (!block_line(c, u, line)) return false;
        if (lines != nullptr) lines->push_back(line);
        return true;
    };
    if (!separated_list(c, t, &run, elem, space0)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    // `word_out` is written only once the whole block has been read.
    if (word_out != nullptr) *word_out = word;
    s = t;
    return true;
}

// Blocks must be separated by at least one white space. Each block's lines are gathered only when
// `blocks` is non-null.
bool named_block_list(Ctx& c, Sv& s, std::vector<SkippedBlock>* blocks, ChainRun* run) {
    auto elem = [&](Sv& u) {
        SkippedBlock block;
        if (!skip_block(c, u, &block.word, blocks != nullptr ? &block.lines : nullptr)) return false;
        if (blocks != nullptr) blocks->push_back(std::move(block));
        return true;
    };
    auto sep = [&](Sv& u) { return space1(c, u); };
    return separated_list(c, s, run, elem, sep);
}

// The line stops at a brace or the end of the line, so a line that starts with "{" or "}" cannot
// be skipped here. White space after the line is consumed.
bool skip_line(Ctx& c, Sv& s) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kOpen | kClose | kEol);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    s = skip_ws(t.substr(n));
    return true;
}

// Unlike skip_line, the line runs to the end of the line with braces included, and trailing white
// space is left in place.
bool skip_line_item(Ctx& c, Sv& s) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kEol);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    s = t.substr(n);
    return true;
}

// ---- objects

bool two_key_block(Ctx& c, Sv& s, Sv keyword, Sv key1, Sv& value1, Sv key2, Sv& value2) {
    // The outputs start from their current values, so a missing key keeps its old value. A key
    // seen twice keeps the later value, other keys are ignored, and nothing is written on failure.
    Sv t = skip_ws(s);
    Sv found1 = value1;
    Sv found2 = value2;
    auto each = [&](Sv key, Sv value) {
        if (key == key1) {
            found1 = value;
        } else if (key == key2) {
            found2 = value;
        }
    };
    if (!key_value_block_each(c, t, keyword, each)) return false;
    value1 = found1;
    value2 = found2;
    s = t;
    return true;
}

// The keyword is matched directly; word_list_block skips the white space before "{" itself.
bool word_list_property(Ctx& c, Sv& s, Sv keyword, std::vector<Sv>& out) {
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    if (!replace_by_appending(out, [&](std::vector<Sv>& words) { return word_list_block(c, t, &words); })) {
        return false;
    }
    s = skip_ws(t);
    return true;
}

// The alternatives are a named block, then a word list if `word_lists` is set, then a plain line.
// Each later one is tried only when ordinary(c) allows it after the one before failed.
bool skip_property(Ctx& c, Sv& s, bool word_lists) {
    if (skip_block(c, s, nullptr, nullptr)) return true;
    if (!ordinary(c)) return false;
    if (word_lists) {
        if (word_list_block(c, s, nullptr)) return true;
        if (!ordinary(c)) return false;
    }
    return skip_line(c, s);
}

// ---- virtual

namespace {

// ws NAME ws "{" (the entry's context lines) "}"
bool profile_entry(Ctx& c, Sv& s, Profile& profile) {
    // On failure `s` is left as it was, though `profile.name` may already have been set.
    Sv t = s;
    if (!entry_header(c, t, profile.name)) return false;
    // Zero or more "context" lines; the last one wins.
    auto context_line = [&](Sv& u) {
        Sv value;
        if (!line_property(c, u, "context", value)) return false;
        profile.context = value;
        return true;
    };
    if (!repeat(c, t, nullptr, false, context_line)) return false;
    if (!tag_padded(c, t, "}")) return false;
    s = t;
    return true;
}

bool profiles_block(Ctx& c, Sv& s, std::vector<Profile>& out) {
    return entry_block(c, s, "profiles", Chain::ProfileEntries, out,
                       [&](Sv& u, Profile& profile) { return profile_entry(c, u, profile); });
}

// Block form: "persist" "{" entry-with-one-default "}"; else the one-line
// form, whose value is dropped and which makes the persistence absent.
bool persist_property(Ctx& c, Sv& s, std::optional<Persistence>& out) {
    // The block form needs one entry holding a "default" line, then two closing braces: one for
    // the entry and one for the block.
    Sv t = s;
    Persistence p;
    Sv value;
    if (keyword_open(c, t, "persist", "{") && entry_header(c, t, p.name) &&
        line_property(c, t, "default", value) && tag_padded(c, t, "}") && tag_padded(c, t, "}")) {
        p.default_ = value;
        out = p;
        s = t;
        return true;
    }
    if (!ordinary(c)) return false;
    // The block attempt may have moved `t`, so the one-line form starts again from `s`.
    t = s;
    if (!line_property(c, t, "persist", value)) return false;
    // Any persistence read earlier from a block form is dropped.
    out.reset();
    s = t;
    return true;
}

bool snat_property(Ctx& c, Sv& s, Snat& out) {
    Snat snat;
    // The result is built in a default Snat, so a block missing "type" or "pool" leaves that field
    // at its default, not at the old value. `out` is untouched on failure.
    if (!two_key_block(c, s, "source-address-translation", "type", snat.type, "pool", snat.pool)) return false;
    out = snat;
    return true;
}

bool policies_block(Ctx& c, Sv& s, std::vector<PolicyEntry>& out) {
    // Each named block becomes a PolicyEntry made of its word and its lines.
    Sv t = s;
    if (!keyword_open(c, t, "policies", "{")) return false;
    ChainRun run(c, Chain::PolicyBlocks);
    std::vector<SkippedBlock> blocks;
    if (!named_block_list(c, t, &blocks, &run)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    // `out` is replaced only after the closing "}" has been found, so a failed block leaves the
    // old policies.
    out.clear();
    out.reserve(blocks.size());
    for (auto& block : blocks) out.push_back(PolicyEntry{block.word, std::move(block.lines)});
    s = t;
    return true;
}

bool optional_line(Ctx& c, Sv& s, Sv keyword, std::optional<Sv>& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = value;
    return true;
}

// The field changes only when the line is read.
bool path_line(Ctx& c, Sv& s, Sv keyword, LtmPath& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = LtmPath::make(value);
    return true;
}

// The value "none" leaves the field as it is.
bool fallback_persistence_line(Ctx& c, Sv& s, std::optional<Sv>& out) {
    Sv value;
    if (!line_property(c, s, "fallback-persistence", value)) return false;
    // After "none", an earlier value read from a previous line stays.
    if (value != "none") out = value;
    return true;
}

// A bare keyword, matched as the beginning of the text; it sets the flag.
bool flag(Ctx& c, Sv& s, Sv keyword, bool& out) {
    // Example: on "vlans-enabled", the "vlans" word list is tried first. It matches "vlans", finds
    // no "{", and fails, so this flag is the one that sets the field.
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    out = true;
    s = skip_ws(t);
    return true;
}

// The known keywords in their order of trial; only those that can match the
// first character are tried (the others would fail with "Tag").
bool virtual_keyword(Ctx& c, Sv& t, Virtual& v) {
    switch (t.front()) {
        case 'p':
            return profiles_block(c, t, v.profiles) || persist_property(c, t, v.persist) ||
                   policies_block(c, t, v.policies) || line_property(c, t, "partition", v.partition) ||
                   path_line(c, t, "pool", v.pool);
        case 'f':
            return fallback_persistence_line(c, t, v.fallback_persistence) ||
                   optional_line(c, t, "fw-enforced-policy", v.fw_enforced_policy);
        case 's':
            return snat_property(c, t, v.snat) ||
                   word_list_property(c, t, "security-log-profiles", v.security_log_profiles) ||
                   line_property(c, t, "source", v.source);
        case 'v':
            return word_list_property(c, t, "vlans", v.vlans) || flag(c, t, "vlans-enabled", v.vlans_enabled);
        case 't':
            return line_property(c, t, "translate-address", v.translate_address) ||
                   line_property(c, t, "translate-port", v.translate_port);
        case 'd':
            // On "description", the "destination" tag fails partway through the word, so
            // "description" is tried next, and "disabled" is tried last.
            return path_line(c, t, "destination", v.destination) ||
                   line_property(c, t, "description", v.description) || flag(c, t, "disabled", v.disabled);
        case 'm':
            return line_property(c, t, "mask", v.mask);
        case 'c':
            return optional_line(c, t, "creation-time", v.creation_time);
        case 'l':
            return optional_line(c, t, "last-modified-time", v.last_modified_time);
        case 'i':
            return line_property(c, t, "ip-protocol", v.ip_protocol);
        case 'r':
            return word_list_property(c, t, "rules", v.rules);
        default:
            return false;
    }
}

}  // namespace

// Fields of `v` are written before the body is read, so a failure can leave `v` partly changed
// while `s` stays put. At least one property is required.
bool parse_virtual(Ctx& c, Sv& s, Virtual& v) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true}>(c, t, "ltm virtual", name)) return false;

    reset_keeping_lists(v, &Virtual::profiles, &Virtual::vlans, &Virtual::rules, &Virtual::security_log_profiles);
    v.name = LtmPath::make(name);
    auto item = [&](Sv& u) { return body_property(c, u, true, [&](Sv& k) { return virtual_keyword(c, k, v); }); };
    if (!block_body(c, t, Chain::VirtualItems, true, item)) return false;  // one or more properties
    s = t;
    return true;
}

// ---- pool

namespace {

// A line property whose whole value must read as an unsigned 16-bit number;
// otherwise the line is left to the skip alternatives.
bool number_line(Ctx& c, Sv& s, Sv keyword, std::uint16_t& out) {
    // A line whose value does not read as a number fails at the value, and `s` is unchanged.
    // Example: "ratio 70000" fails there.
    Sv t = s;
    Sv value;
    if (!line_property(c, t, keyword, value)) return false;
    auto number = read_u16(value);
    if (!number) return fail(c, value, ErrorKind::Digit);
    out = *number;
    s = t;
    return true;
}

// As with snat_property, the result starts from a default MemberFqdn, and `out` is set only on
// success.
bool fqdn_block(Ctx& c, Sv& s, MemberFqdn& out) {
    MemberFqdn fqdn;
    if (!two_key_block(c, s, "fqdn", "name", fqdn.name, "autopopulate", fqdn.autopopulate)) return false;
    out = fqdn;
    return true;
}

// The known keywords of a member, in their order of trial; only those that
// can match the first character are tried.
bool member_keyword(Ctx& c, Sv& t, PoolMember& m) {
    switch (t.front()) {
        case 'f':
            return fqdn_block(c, t, m.fqdn);
        case 'a':
            return line_property(c, t, "address", m.address);
        case 'p':
            return number_line(c, t, "priority-group", m.priority_group);
        case 's':
            // "session" is tried before "state"; both begin with 's'.
            return line_property(c, t, "session", m.session) || line_property(c, t, "state", m.state);
        case 'm':
            return line_property(c, t, "monitor", m.monitor);
        case 'r':
            return number_line(c, t, "ratio", m.ratio);
        default:
            return false;
    }
}

// The member is reset completely, so no value from an earlier member carries over.
bool parse_member(Ctx& c, Sv& s, PoolMember& m) {
    Sv t = s;
    Sv name;
    if (!entry_header(c, t, name)) return false;

    m = PoolMember{};
    m.name = LtmPath::make(name);
    auto item = [&](Sv& u) { return body_property(c, u, false, [&](Sv& k) { return member_keyword(c, k, m); }); };
    if (!block_body(c, t, Chain::MemberItems, true, item)) return false;  // one or more properties
    s = t;
    return true;
}

bool members_block(Ctx& c, Sv& s, std::vector<PoolMember>& out) {
    return entry_block(c, s, "members", Chain::PoolMembers, out,
                       [&](Sv& u, PoolMember& m) { return parse_member(c, u, m); });
}

// The known keywords of a pool, in their order of trial; only those that can
// match the first character are tried.
bool pool_keyword(Ctx& c, Sv& t, Pool& p) {
    // Example: "monitor http" fails the "members" and "min-active-members" tags before "monitor"
    // reads it.
    switch (t.front()) {
        case 'm':
            return members_block(c, t, p.members) ||
                   number_line(c, t, "min-active-members", p.min_active_members) ||
                   line_property(c, t, "monitor", p.monitor);
        case 'l':
            return line_property(c, t, "load-balancing-mode", p.load_balancing_mode);
        case 'd':
            return line_property(c, t, "description", p.description);
        case 'p':
            return line_property(c, t, "partition", p.partition);
        default:
            return false;
    }
}

}  // namespace

// Unlike a virtual server, a pool takes the default header form and may have no properties at all.
bool parse_pool(Ctx& c, Sv& s, Pool& p) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{}>(c, t, "ltm pool", name)) return false;

    reset_keeping_lists(p, &Pool::members);
    p.name = LtmPath::make(name);
    auto item = [&](Sv& u) { return body_property(c, u, false, [&](Sv& k) { return pool_keyword(c, k, p); }); };
    if (!block_body(c, t, Chain::PoolItems, false, item)) return false;  // zero or more properties
    s = t;
    return true;
}

// ---- snat_pool

bool parse_snat_pool(Ctx& c, Sv& s, SnatPool& p) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.streaming = true}>(c, t, "ltm snatpool", name)) return false;

    // The snat pool is reset completely, and its header uses the streaming form.
    p = SnatPool{};
    p.name = LtmPath::make(name);
    // "members" and a word list, or a "partition" line.
    auto item = [&](Sv& u) {
        return word_list_property(c, u, "members", p.members) || line_property(c, u, "partition", p.partition);
    };
    ChainRun run(c, Chain::SnatPoolItems);
    if (!repeat(c, t, &run, false, item)) return false;
    // White space before and after the closing brace is consumed, and the brace is matched with
    // tag_streaming.
    Sv u = skip_ws(t);
    if (!tag_streaming(c, u, "}")) return run.failed();
    s = skip_ws(u);
    return true;
}

// ---- data_group

namespace {

// An optional double quote, a run up to white space or a double quote, an
// optional double quote.
bool optionally_quoted(Ctx& c, Sv& s, Sv& out) {
    // The quotes are optional on each side on their own, so `"abc` reads `abc`. The key stops at
    // white space or a quote, so `"a b"` reads only `a`.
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
    // The data line strips its quotes and consumes the white space after it, so "}" can follow
    // directly.
    if (!quoted_key_value_line(c, t, "data", data)) return false;
    if (!tag(c, t, "}")) return false;
    s = t;
    return true;
}

// Keys once each, in the order they first appear; a later value replaces.
DataGroupRecords build_records(const DataGroupRecords& list) {
    // Each key appears once, at the place where it was first seen, with the last value given for
    // it. Example: keys a, b, a give [a, b], with a holding its second value.
    DataGroupRecords out;
    out.reserve(list.size());
    // Up to 16 records, a linear search is used, at most 16 * 16 key comparisons.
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
    // A real index is always below list.size(), so SIZE_MAX cannot clash with one.
    constexpr std::size_t kEmpty = SIZE_MAX;
    std::vector<std::size_t> index(slots, kEmpty);
    const std::size_t mask = slots - 1;
    const std::hash<Sv> hash;
    for (const auto& [key, value] : list) {
        // Because `slots` is a power of two, masking gives the hash modulo `slots`.
        std::size_t i = hash(key) & mask;
        while (index[i] != kEmpty && out[index[i]].first != key) i = (i + 1) & mask;
        // An empty slot means the key is new: its index is recorded and the key is added at the
        // end.
        if (index[i] == kEmpty) {
            index[i] = out.size();
            out.emplace_back(key, value);
        } else {
            // The key is already known, so its first position is kept and only the value changes.
            out[index[i]].second = value;
        }
    }
    return out;
}

// The braces are checked by hand and fail with kind Char rather than through tag.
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
    // A missing "}" records a Char failure at that point before the run's result is returned.
    if (!starts_with(t, '}')) {
        fail(c, t, ErrorKind::Char);
        return run.failed();
    }
    s = skip_ws(t.substr(1));
    // `out` is replaced only after the whole block has been read, with duplicate keys merged.
    out = build_records(list);
    return true;
}

// Description, records or type, in this order; the type's error stands.
bool data_group_item(Ctx& c, Sv& s, DataGroup& d) {
    return quoted_key_value_line(c, s, "description", d.description) || records_block(c, s, d.records) ||
           quoted_key_value_line(c, s, "type", d.type);
}

}  // namespace

// The data group is reset completely, and at least one item is required.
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

// ---- partition

bool parse_partition(Ctx& c, Sv& s, Partition& p) {
    // Unlike the other objects, the partition's name is stored as read, not turned into an
    // LtmPath.
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true, .name_stops_at_open = true}>(c, t, "auth partition", name)) {
        return false;
    }

    p = Partition{};
    p.name = name;
    auto item = [&](Sv& u) {
        Sv value;
        Sv v = u;
        // The try works on a copy, so after a bad number `u` still points at the start of the
        // line.
        if (line_property(c, v, "default-route-domain", value)) {
            // A value that is not an unsigned 16-bit number is an ordinary
            // error at the value: the line cannot be read, like any other
            // line the block does not know.
            if (auto rd = read_u16(value)) {
                p.default_route_domain = *rd;
                u = v;
                return true;
            }
            // The Digit failure is recorded at the value. "description" is then tried on the same
            // line, which fails as well, so the item fails.
            fail(c, value, ErrorKind::Digit);
        }
        if (!line_property(c, u, "description", value)) return false;
        p.description = value;
        return true;
    };
    if (!block_body(c, t, Chain::PartitionItems, false, item)) return false;  // zero or more properties
    s = t;
    return true;
}

}  // namespace detail

// Each entry point hands the text to parse_entry with the matching object parser.
ParseResult<Virtual> parse_virtual(std::string_view input) {
    return detail::parse_entry<Virtual>(input, detail::parse_virtual);
}

ParseResult<Pool> parse_pool(std::string_view input) { return detail::parse_entry<Pool>(input, detail::parse_pool); }

ParseResult<PoolMember> parse_pool_member(std::string_view input) {
    return detail::parse_entry<PoolMember>(input, detail::parse_member);
}

ParseResult<MemberFqdn> parse_member_fqdn(std::string_view input) {
    // The fqdn block is read as a single object, through the same helper a member uses.
    return detail::parse_entry<MemberFqdn>(input, detail::fqdn_block);
}

ParseResult<SnatPool> parse_snat_pool(std::string_view input) {
    return detail::parse_entry<SnatPool>(input, detail::parse_snat_pool);
}

ParseResult<DataGroup> parse_data_group(std::string_view input) {
    return detail::parse_entry<DataGroup>(input, detail::parse_data_group);
}

ParseResult<Partition> parse_partition(std::string_view input) {
    return detail::parse_entry<Partition>(input, detail::parse_partition);
}

}  // namespace corvane::reference
