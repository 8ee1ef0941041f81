// Object paths. The matcher reads the text the way the pattern's preference
// order does (optional pieces first try to match, "+" is greedy, "+?" lazy,
// `port` before `svc`), in one or two passes and without allocation.
#include "corvane/ltm_path.hpp"

#include "detail.hpp"
#include "work_count.hpp"

namespace corvane {

static_assert(LTM_PATH_PATTERN.size() == 132);

namespace {

using detail::Sv;

bool is_path_char(char32_t cp) noexcept {
    return cp != '/' && cp != '\\' && cp != ':' && cp != '%' && !detail::is_white_space(cp);
}

// ASCII white space of the pattern's \s: tab to carriage return, and blank.
constexpr bool ascii_white_space(unsigned char b) noexcept { return (b >= 0x09 && b <= 0x0D) || b == 0x20; }

// What a byte means to a run of path characters: 0 ends it, 1 continues it,
// 2 starts a character outside ASCII, which is decoded and classified.
constexpr std::array<std::uint8_t, 256> kPathByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        auto u = static_cast<unsigned char>(b);
        if (u >= 0x80) {
            t[u] = 2;
        } else {
            t[u] = (u != '/' && u != '\\' && u != ':' && u != '%' && !ascii_white_space(u)) ? 1 : 0;
        }
    }
    return t;
}();

// Bytes of the longest run of path characters from `i`. ASCII bytes are
// classified by table; only other characters are decoded.
std::size_t path_run(Sv text, std::size_t i) noexcept {
    std::size_t start = i;
    while (i < text.size()) {
        std::uint8_t k = kPathByte[static_cast<unsigned char>(text[i])];
        if (k == 1) {
            ++i;
            continue;
        }
        if (k == 0) break;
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
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b < '0' || b > '9') break;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = detail::decode_utf8(text.substr(i), length);
        if (!detail::is_decimal_digit(cp)) break;
        i += length;
    }
    return i - start;
}

bool path_char_at(Sv text, std::size_t i) noexcept {
    if (i >= text.size()) return false;
    std::uint8_t k = kPathByte[static_cast<unsigned char>(text[i])];
    if (k != 2) return k == 1;
    std::size_t length = 0;
    return is_path_char(detail::decode_utf8(text.substr(i), length));
}

bool has_white_space(Sv text) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Blocks whose bytes are all above the blank (signed: no control
    // character, blank or byte outside ASCII) hold no white space.
    while (text.size() - i >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        if (_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21))) != 0) break;
        i += 16;
    }
#endif
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (ascii_white_space(b)) return true;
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

    // Filled in place and returned without a copy: copying the record of
    // optionals costs more than the match itself on short paths.
    std::optional<LtmPathCaptures> result(std::in_place);
    LtmPathCaptures& caps = *result;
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
    return result;
}

LtmPath LtmPath::make(std::string_view text) noexcept {
    // Most paths begin and end with a visible ASCII character, which is no
    // white space: nothing to trim.
    auto visible_ascii = [](char ch) { return static_cast<unsigned char>(ch) - 0x21u < 0x5Fu; };
    if (!text.empty() && visible_ascii(text.front()) && visible_ascii(text.back())) return LtmPath{text};
    const std::string_view trimmed = trim_white_space(text);
    work::detail::call_global(work::Global::ObjectValues, text.size() - trimmed.size() + 2);
    return LtmPath{trimmed};
}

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
