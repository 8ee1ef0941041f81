// "ltm virtual" blocks: the header, then properties in any order (22 known
// keywords; other lines and blocks are skipped), then "}".
#include "corvane/virtual.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {
namespace {

// ws NAME ws "{" (the entry's context lines) "}"
bool profile_entry(Ctx& c, Sv& s, Profile& profile) {
    Sv t = s;
    if (!entry_header(c, t, profile.name)) return false;
    // Zero or more "context" lines; the last one wins.
    auto context_line = [&](Sv& u) {
        Sv value;
        if (!line_property(c, u, "context", value)) return false;
        profile.context = value;
        return true;
    };
    auto close = [&](Sv& u) { return tag_padded(c, u, "}"); };
    auto at_context = [&](Sv u) {
        work::detail::add(1);
        return skip_ws(c, u).starts_with("context");
    };
    // Most entries have one context line at most: it is read with the entry,
    // and only more of them with a chain (and the memo).
    if (Sv u = t; at_context(u) && context_line(u)) {
        t = u;
        if (at_context(t)) {
            ChainRun run(c, Chain::ContextLines);
            if (!repeat(c, t, &run, false, context_line) || !run.finish(t, close)) return false;
            s = t;
            return true;
        }
    }
    if (!close(t)) return false;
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
    t = s;
    if (!line_property(c, t, "persist", value)) return false;
    out.reset();
    s = t;
    return true;
}

bool snat_property(Ctx& c, Sv& s, Snat& out) {
    Snat snat;
    if (!two_key_block(c, s, "source-address-translation", "type", snat.type, "pool", snat.pool)) return false;
    out = snat;
    return true;
}

bool policies_block(Ctx& c, Sv& s, std::vector<PolicyEntry>& out) {
    Sv t = s;
    if (!keyword_open(c, t, "policies", "{")) return false;
    const bool read = replace_by_appending(c, out, Chain::PolicyBlocks, [&](std::vector<PolicyEntry>& entries) {
        ChainRun run(c, Chain::PolicyBlocks);
        ListValues<PolicyEntry> values(c, &entries, Chain::PolicyBlocks, t);
        auto each = [&](Sv word, std::vector<Sv>&& lines) { values.emplace_back() = PolicyEntry{word, std::move(lines)}; };
        if (!named_block_list(c, t, &run, each, values.keeps()) || !run.finish(t, [&](Sv& u) { return ws_tag(c, u, "}"); }))
            return false;
        values.done(t);
        return true;
    });
    if (!read) return false;
    s = t;
    return true;
}

bool optional_line(Ctx& c, Sv& s, Sv keyword, std::optional<Sv>& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = value;
    return true;
}

bool path_line(Ctx& c, Sv& s, Sv keyword, LtmPath& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = LtmPath{value};  // trimmed with its object
    return true;
}

// The value "none" leaves the field as it is.
bool fallback_persistence_line(Ctx& c, Sv& s, std::optional<Sv>& out) {
    Sv value;
    if (!line_property(c, s, "fallback-persistence", value)) return false;
    if (value != "none") out = value;
    return true;
}

// A bare keyword, matched as the beginning of the text; it sets the flag.
bool flag(Ctx& c, Sv& s, Sv keyword, bool& out) {
    Sv t = skip_ws(c, s);
    if (!tag(c, t, keyword)) return false;
    out = true;
    s = skip_ws(c, t);
    return true;
}

// The known keywords in their order of trial; only those that can match the
// first two characters are tried (the others would fail with "Tag").
bool virtual_keyword(Ctx& c, Sv& t, Virtual& v) {
    const char second = char_at(t, 1);
    switch (t.front()) {
        case 'p':
            switch (second) {
                case 'r':
                    return profiles_block(c, t, v.profiles);
                case 'e':
                    return persist_property(c, t, v.persist);
                case 'o':
                    return policies_block(c, t, v.policies) || path_line(c, t, "pool", v.pool);
                case 'a':
                    return line_property(c, t, "partition", v.partition);
                default:
                    return false;
            }
        case 'f':
            return second == 'a' ? fallback_persistence_line(c, t, v.fallback_persistence)
                                 : optional_line(c, t, "fw-enforced-policy", v.fw_enforced_policy);
        case 's':
            if (second == 'e') return word_list_property(c, t, "security-log-profiles", v.security_log_profiles);
            return snat_property(c, t, v.snat) || line_property(c, t, "source", v.source);
        case 'v':
            return word_list_property(c, t, "vlans", v.vlans) || flag(c, t, "vlans-enabled", v.vlans_enabled);
        case 't':
            return line_property(c, t, "translate-address", v.translate_address) ||
                   line_property(c, t, "translate-port", v.translate_port);
        case 'd':
            if (second == 'i') return flag(c, t, "disabled", v.disabled);
            return path_line(c, t, "destination", v.destination) || line_property(c, t, "description", v.description);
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

bool parse_virtual(Ctx& c, Sv& s, Virtual& v) {
    Sv t = s;
    Sv name;
    if (!block_header<HeaderForm{.space_required = true}>(c, t, "ltm virtual", name)) return false;

    reset_keeping_lists(v, &Virtual::profiles, &Virtual::vlans, &Virtual::rules, &Virtual::policies,
                        &Virtual::security_log_profiles);
    v.name = LtmPath{name};
    auto item = [&](Sv& u) { return body_property(c, u, true, [&](Sv& k) { return virtual_keyword(c, k, v); }); };
    if (!block_body(c, t, Chain::VirtualItems, true, item)) return false;  // one or more properties
    trim_path(v.name);
    trim_path(v.pool);
    trim_path(v.destination);
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Virtual> Virtual::parse(std::string_view input) {
    return detail::parse_entry<Virtual>(input, detail::parse_virtual);
}

}  // namespace corvane
