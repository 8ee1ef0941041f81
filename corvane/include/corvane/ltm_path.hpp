// Object paths (/partition/name%route-domain:port) and the one pattern that
// splits them into their parts.
#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// The pattern text the matcher follows (132 characters). The library matches
// it with a hand-written matcher that yields the captures a backtracking
// engine gives: Unicode White_Space for \s, category Nd for \d, anchors at
// the very start and end of the text only.
inline constexpr std::string_view LTM_PATH_PATTERN =
    "^(?:(?:/?)(?P<partition>[^/\\\\:%\\s]+?)/)?(?:(?:/?)(?P<name>[^/\\\\:%\\s]+))"
    "(?:%(?P<rd>\\d+)(?::?))?(?::?(?:(?P<port>\\d+)|(?P<svc>\\S+)))?$";

// Captures of one match; each is a slice of the matched text. `name` is
// always present in a match; `port` and `svc` are never both present.
struct LtmPathCaptures {
    std::optional<std::string_view> partition;
    std::string_view name;
    std::optional<std::string_view> rd;
    std::optional<std::string_view> port;
    std::optional<std::string_view> svc;

    bool operator==(const LtmPathCaptures&) const = default;
};

// Matches the whole text; nullopt when it does not match. Never allocates.
std::optional<LtmPathCaptures> match_ltm_path(std::string_view text) noexcept;

// A path value over a borrowed text. Any text is a valid value; only the
// accessors apply the pattern, anew on every call.
struct LtmPath {
    std::string_view text;

    // The path over `text` without leading and trailing Unicode white space.
    static LtmPath make(std::string_view text) noexcept;

    // The `name` capture; nullopt when the text does not match (callers that
    // treat that as impossible report it as an internal failure).
    std::optional<std::string_view> name() const noexcept;
    // The `partition` capture when the text matches and has one, else `def`.
    std::optional<std::string_view> partition_or(std::optional<std::string_view> def) const noexcept;
    // The text form: the text, unchanged.
    std::string_view fmt() const noexcept { return text; }

    bool operator==(const LtmPath&) const = default;
};

}  // namespace corvane
