// The error of the TOML readers and its display: a message, the byte range of
// the item it concerns, and the document text, rendered as the
// "TOML parse error at line L, column C" block with excerpt and carets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/toml_document.hpp"

namespace vantrel::toml {

struct TomlError {
    std::string message;
    std::optional<Span> span;
    std::optional<std::string_view> document;  // attached when the error leaves the document reader
};

// A syntax or document error of `parse_toml` as a TOML error: its range is
// the byte at the failure offset (empty at the end of the text).
TomlError to_toml_error(const ParseError& error, std::string_view text);

// The text raised to Python; ends with a line feed.
std::string format_toml_error(const TomlError& error);

}  // namespace vantrel::toml
