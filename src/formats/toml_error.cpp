// Rendering of TOML errors: line and column of the error's first byte, the
// line it stands on, carets under the item, then the message.
#include "formats/toml_error.hpp"

#include <algorithm>
#include <cstddef>

#include "corvane/unicode.hpp"

namespace vantrel::toml {

namespace {

// Number of characters in `s` when it is well-formed UTF-8, else nothing.
std::optional<std::size_t> utf8_chars(std::string_view s) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++chars) {
        std::size_t n = corvane::decode_well_formed_utf8(s.substr(i)).length;
        if (n == 0) return std::nullopt;
        i += n;
    }
    return chars;
}

}  // namespace

TomlError to_toml_error(const ParseError& error, std::string_view text) {
    std::size_t at = std::min(error.offset, text.size());
    return TomlError{error.message, Span{at, at < text.size() ? at + 1 : at}, text};
}

std::string format_toml_error(const TomlError& error) {
    if (!error.span || !error.document) return error.message + "\n";
    std::string_view text = *error.document;
    const std::size_t start = error.span->start;
    const std::size_t end = error.span->end;

    std::size_t line_index = 0, column_index = start, line_begin = 0;
    if (!text.empty()) {
        std::size_t safe = std::min(start, text.size() - 1);
        std::size_t extra = start - safe;
        std::size_t nl = safe == 0 ? std::string_view::npos : text.rfind('\n', safe - 1);
        line_begin = nl == std::string_view::npos ? 0 : nl + 1;
        line_index = static_cast<std::size_t>(std::count(text.begin(), text.begin() + line_begin, '\n'));
        auto chars = utf8_chars(text.substr(line_begin, safe - line_begin + 1));
        column_index = (chars ? *chars - 1 : safe - line_begin) + extra;
    }
    // The excerpt: the piece between line feeds that holds the position.
    std::string_view excerpt = text.substr(std::min(line_begin, text.size()));
    excerpt = excerpt.substr(0, excerpt.find('\n'));

    const std::string line_no = std::to_string(line_index + 1);
    const std::size_t column = column_index + 1;
    const std::string gutter(line_no.size() + 1, ' ');

    std::string out = "TOML parse error at line ";
    out += line_no;
    out += ", column ";
    out += std::to_string(column);
    out += '\n';
    out += gutter;
    out += "|\n";
    out += line_no;
    out += " | ";
    out += excerpt;
    out += '\n';
    out += gutter;
    out += '|';
    out.append(column, ' ');
    out += '^';
    std::size_t stop = std::min(end, start + excerpt.size());
    if (stop > start + 1) out.append(stop - start - 1, '^');
    out += '\n';
    out += error.message;
    out += '\n';
    return out;
}

}  // namespace vantrel::toml
