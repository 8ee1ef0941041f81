// Grammar pieces the object parsers are built from. White space is blank,
// tab, CR and LF only; every value is a slice of the input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/parse_result.hpp"

namespace corvane {

using KeyValuePairs = std::vector<std::pair<std::string_view, std::string_view>>;

// An unsigned 16-bit decimal number: an optional "+", then ASCII digits,
// nothing else; nullopt for anything else or above 65535.
std::optional<std::uint16_t> read_u16(std::string_view text) noexcept;

// A skipped block: its word and its lines.
struct SkippedBlock {
    std::string_view word;
    std::vector<std::string_view> lines;
    bool operator==(const SkippedBlock&) const = default;
};

struct Unit {
    bool operator==(const Unit&) const = default;
};

// keyword, blanks/tabs, value up to CR or LF (raw; the line end stays).
ParseResult<std::string_view> key_value(std::string_view input, std::string_view keyword);
// ws, keyword, blanks/tabs, optional quotes, value, optional quotes, ws.
ParseResult<std::string_view> quoted_key_value_line(std::string_view input, std::string_view keyword);
// ws "{" ws words... ws "}" ws; quoted words lose their quotes.
ParseResult<std::vector<std::string_view>> word_list_block(std::string_view input);
// keyword ws "{" ws pairs... ws "}"
ParseResult<KeyValuePairs> key_value_block(std::string_view input, std::string_view keyword);
// ws keyword ws open ws
ParseResult<Unit> keyword_open(std::string_view input, std::string_view keyword, std::string_view open);
// ws text ws
ParseResult<Unit> tag_padded(std::string_view input, std::string_view text);
// ws text ws; the value is the text
ParseResult<std::string_view> block_end(std::string_view input, std::string_view text);
// ws word ws "{" ws lines... ws "}" (no nesting: the first "}" closes)
ParseResult<SkippedBlock> skip_block(std::string_view input);
// skip_block entries separated by required white space
ParseResult<std::vector<SkippedBlock>> named_block_list(std::string_view input);
// ws, a run up to "{", "}", CR or LF, ws
ParseResult<Unit> skip_line(std::string_view input);

}  // namespace corvane
