// "ltm virtual" blocks: the header, then properties in any order (22 known
// keywords; other lines and blocks are skipped), then "}".
#include "corvane/virtual.hpp"

#include "detail.hpp"
#include "objects.hpp"

namespace corvane {

namespace detail {
namespace {

// ws NAME ws "{": the header of a profile or persistence entry.
bool entry_header(Ctx& c, Sv& s, Sv& name) {
    Sv t = skip_ws(s);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;
    s = t;
    return true;
}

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
    if (!repeat(c, t, nullptr, false, context_line)) return false;
    if (!tag_padded(c, t, '}')) return false;
    s = t;
    return true;
}

bool profiles_block(Ctx& c, Sv& s, std::vector<Profile>& out) {
    Sv t = s;
    if (!keyword_open(c, t, "profiles", '{')) return false;
    ChainRun run(c, Chain::ProfileEntries);
    std::vector<Profile> profiles;
    auto entry = [&](Sv& u) {
        Profile profile;
        if (!profile_entry(c, u, profile)) return false;
        profiles.push_back(profile);
        return true;
    };
    if (!repeat(c, t, &run, false, entry)) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    out = std::move(profiles);
    s = t;
    return true;
}

// Block form: "persist" "{" entry-with-one-default "}"; else the one-line
// form, whose value is dropped and which makes the persistence absent.
bool persist_property(Ctx& c, Sv& s, std::optional<Persistence>& out) {
    Sv t = s;
    Persistence p;
    Sv value;
    if (keyword_open(c, t, "persist", '{') && entry_header(c, t, p.name) && line_property(c, t, "default", value) &&
        tag_padded(c, t, '}') && tag_padded(c, t, '}')) {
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
    Sv t = skip_ws(s);
    KeyValuePairs pairs;
    if (!key_value_block(c, t, "source-address-translation", pairs)) return false;
    Snat snat;
    for (const auto& [key, value] : pairs) {
        if (key == "type") {
            snat.type = value;
        } else if (key == "pool") {
            snat.pool = value;
        }
    }
    out = snat;
    s = t;
    return true;
}

bool policies_block(Ctx& c, Sv& s, std::vector<PolicyEntry>& out) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "policies")) return false;
    t = skip_ws(t);
    if (!tag(c, t, "{")) return false;
    t = skip_ws(t);
    ChainRun run(c, Chain::PolicyBlocks);
    std::vector<SkippedBlock> blocks;
    if (!named_block_list(c, t, &blocks, &run)) return false;
    t = skip_ws(t);
    if (!tag(c, t, "}")) return run.failed();
    out.clear();
    out.reserve(blocks.size());
    for (auto& block : blocks) out.push_back(PolicyEntry{block.word, std::move(block.lines)});
    s = t;
    return true;
}

bool word_list_property(Ctx& c, Sv& s, Sv keyword, std::vector<Sv>& out) {
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    std::vector<Sv> words;
    if (!word_list_block(c, t, &words)) return false;
    out = std::move(words);
    s = skip_ws(t);
    return true;
}

// A bare keyword, matched as the beginning of the text.
bool flag(Ctx& c, Sv& s, Sv keyword) {
    Sv t = skip_ws(s);
    if (!tag(c, t, keyword)) return false;
    s = skip_ws(t);
    return true;
}

bool text_line(Ctx& c, Sv& s, Sv keyword, Sv& out) {
    Sv value;
    if (!line_property(c, s, keyword, value)) return false;
    out = value;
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
    out = LtmPath::make(value);
    return true;
}

// One property: the known keywords in their order of trial (only those that
// can match the first character are tried; the others fail with "Tag" and
// their errors are never the one that stands), then the skip alternatives.
bool virtual_item(Ctx& c, Sv& s, Virtual& v) {
    Sv t = skip_ws(s);
    if (!t.empty()) {
        Sv value;
        switch (t.front()) {
            case 'p':
                if (profiles_block(c, t, v.profiles)) break;
                if (persist_property(c, t, v.persist)) break;
                if (policies_block(c, t, v.policies)) break;
                if (text_line(c, t, "partition", v.partition)) break;
                if (path_line(c, t, "pool", v.pool)) break;
                goto skip;
            case 'f':
                if (line_property(c, t, "fallback-persistence", value)) {
                    if (value != "none") v.fallback_persistence = value;
                    break;
                }
                if (optional_line(c, t, "fw-enforced-policy", v.fw_enforced_policy)) break;
                goto skip;
            case 's':
                if (snat_property(c, t, v.snat)) break;
                if (word_list_property(c, t, "security-log-profiles", v.security_log_profiles)) break;
                if (text_line(c, t, "source", v.source)) break;
                goto skip;
            case 'v':
                if (word_list_property(c, t, "vlans", v.vlans)) break;
                if (flag(c, t, "vlans-enabled")) {
                    v.vlans_enabled = true;
                    break;
                }
                goto skip;
            case 't':
                if (text_line(c, t, "translate-address", v.translate_address)) break;
                if (text_line(c, t, "translate-port", v.translate_port)) break;
                goto skip;
            case 'd':
                if (path_line(c, t, "destination", v.destination)) break;
                if (text_line(c, t, "description", v.description)) break;
                if (flag(c, t, "disabled")) {
                    v.disabled = true;
                    break;
                }
                goto skip;
            case 'm':
                if (text_line(c, t, "mask", v.mask)) break;
                goto skip;
            case 'c':
                if (optional_line(c, t, "creation-time", v.creation_time)) break;
                goto skip;
            case 'l':
                if (optional_line(c, t, "last-modified-time", v.last_modified_time)) break;
                goto skip;
            case 'i':
                if (text_line(c, t, "ip-protocol", v.ip_protocol)) break;
                goto skip;
            case 'r':
                if (word_list_property(c, t, "rules", v.rules)) break;
                goto skip;
            default:
                goto skip;
        }
        s = t;
        return true;
    }
skip:
    // The keyword alternatives give only ordinary errors.
    return skip_property(c, s, true);
}

}  // namespace

bool skip_property(Ctx& c, Sv& s, bool word_lists) {
    if (skip_block(c, s, nullptr, nullptr)) return true;
    if (!ordinary(c)) return false;
    if (word_lists) {
        if (word_list_block(c, s, nullptr)) return true;
        if (!ordinary(c)) return false;
    }
    return skip_line(c, s);
}

bool parse_virtual(Ctx& c, Sv& s, Virtual& v) {
    Sv t = skip_ws(s);
    if (!tag(c, t, "ltm virtual")) return false;
    std::size_t ws = run_in(t, kWs);
    if (ws == 0) return fail(c, t, ErrorKind::MultiSpace);
    t.remove_prefix(ws);
    std::size_t n = run_until(t, kWs);
    if (n == 0) return fail(c, t, ErrorKind::IsNot);
    Sv name = t.substr(0, n);
    t = skip_ws(t.substr(n));
    if (!tag(c, t, "{")) return false;

    v = Virtual{};
    v.name = LtmPath::make(name);
    // One or more properties.
    ChainRun run(c, Chain::VirtualItems);
    if (!repeat(c, t, &run, true, [&](Sv& u) { return virtual_item(c, u, v); })) return false;
    if (!tag_padded(c, t, '}')) return run.failed();
    s = t;
    return true;
}

}  // namespace detail

ParseResult<Virtual> Virtual::parse(std::string_view input) {
    detail::Ctx c(input);
    Virtual v;
    if (!detail::parse_virtual(c, input, v)) return c.err;
    return ParseResult<Virtual>(input, std::move(v));
}

}  // namespace corvane
