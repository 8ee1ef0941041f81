// Object paths. The matcher reads the text the way the pattern's preference
// order does (optional pieces first try to match, "+" is greedy, "+?" lazy,
// `port` before `svc`), in one or two passes and without allocation.
#include "corvane/ltm_path.hpp"

#include "detail.hpp"

namespace corvane {

static_assert(LTM_PATH_PATTERN.size() == 132);

namespace {

using detail::Sv;

bool is_path_char(char32_t cp) noexcept {
    return cp != '/' && cp != '\\' && cp != ':' && cp != '%' && !detail::is_white_space(cp);
}

// Bytes of the longest run of path characters from `i`.
std::size_t path_run(Sv text, std::size_t i) noexcept {
    std::size_t start = i;
    while (i < text.size()) {
        std::size_t length = 0;
        char32_t cp = detail::decode_utf8(text.substr(i), length);
        if (!is_path_char(cp)) break;
        i += length;
    }
    return i - start;
}

// Bytes of the longest run of decimal digits from `i`.
std::size_t digit_run(Sv text, std::size_t i) noexcept {
    std::size_t start = i;
    while (i < text.size()) {
        std::size_t length = 0;
        char32_t cp = detail::decode_utf8(text.substr(i), length);
        if (!detail::is_decimal_digit(cp)) break;
        i += length;
    }
    return i - start;
}

bool path_char_at(Sv text, std::size_t i) noexcept {
    if (i >= text.size()) return false;
    std::size_t length = 0;
    return is_path_char(detail::decode_utf8(text.substr(i), length));
}

bool has_white_space(Sv text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (detail::is_white_space(b)) return true;
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (detail::is_white_space(detail::decode_utf8(text.substr(i), length))) return true;
        i += length;
    }
    return false;
}

// A path character at `i`, or "/" and a path character.
bool name_can_start(Sv text, std::size_t i) noexcept {
    if (i < text.size() && text[i] == '/') ++i;
    return path_char_at(text, i);
}

}  // namespace

std::optional<LtmPathCaptures> match_ltm_path(std::string_view text) noexcept {
    // A text matches exactly when it holds no white space and a name can
    // start at its beginning.
    if (!name_can_start(text, 0) || has_white_space(text)) return std::nullopt;

    LtmPathCaptures caps;
    std::size_t i = 0;

    // Partition: the first run of path characters, when a "/" follows it
    // and a name can start after that "/".
    std::size_t u = (text[0] == '/') ? 1 : 0;
    std::size_t p = path_run(text, u);
    if (p > 0 && u + p < text.size() && text[u + p] == '/' && name_can_start(text, u + p + 1)) {
        caps.partition = text.substr(u, p);
        i = u + p + 1;
    }

    // Name: one optional "/", then the longest run of path characters.
    if (i < text.size() && text[i] == '/') ++i;
    std::size_t n = path_run(text, i);
    caps.name = text.substr(i, n);
    i += n;

    // Route domain: "%" and digits, then one optional ":".
    if (i < text.size() && text[i] == '%') {
        std::size_t d = digit_run(text, i + 1);
        if (d > 0) {
            caps.rd = text.substr(i + 1, d);
            i += 1 + d;
            if (i < text.size() && text[i] == ':') ++i;
        }
    }

    // Port or service: the rest, without a leading ":" unless that is all.
    Sv rest = text.substr(i);
    if (!rest.empty()) {
        if (rest.size() > 1 && rest[0] == ':') rest.remove_prefix(1);
        if (digit_run(rest, 0) == rest.size()) {
            caps.port = rest;
        } else {
            caps.svc = rest;
        }
    }
    return caps;
}

LtmPath LtmPath::make(std::string_view text) noexcept { return LtmPath{detail::trim_unicode(text)}; }

std::optional<std::string_view> LtmPath::name() const noexcept {
    auto caps = match_ltm_path(text);
    if (!caps) return std::nullopt;
    return caps->name;
}

std::optional<std::string_view> LtmPath::partition_or(std::optional<std::string_view> def) const noexcept {
    auto caps = match_ltm_path(text);
    if (caps && caps->partition) return caps->partition;
    return def;
}

}  // namespace corvane
