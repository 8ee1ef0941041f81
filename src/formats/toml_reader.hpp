// Reading records from TOML text: the whole document is parsed first, then
// its root table is read as the record; nested records, lists and values are
// read from the document's items. Every error leaves with the position of
// the innermost item it passed through and the document text attached.
#pragma once

#include <optional>
#include <string_view>

#include "formats/toml_error.hpp"

namespace vantrel::toml {

// Fills `out` from the document, or gives the error (instantiated for every
// record type with a `from_toml`, and for Persistence).
template <class R>
std::optional<TomlError> read_toml_document(std::string_view text, R& out);

}  // namespace vantrel::toml
