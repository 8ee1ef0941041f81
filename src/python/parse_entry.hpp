// Where the classes meet the parser library: the constructors that read one
// block of configuration text, and the parse error as the RuntimeError text.
#pragma once

#include "python/binding.hpp"  // Python.h first

#include <utility>

#include "corvane/corvane.hpp"
#include "records/from_parsed.hpp"

namespace vantrel::py {

// Raises RuntimeError with the parse error's text form.
[[noreturn]] void throw_parse_error(const corvane::ParseError& error);

// The constructors that read one block of configuration text take it as
// their one argument `input`.
inline constexpr const char* input_names[] = {"input"};

// Their body: the block at the start of `input`, read by `Parsed::parse` and
// converted, using the parser's lists up as it goes; whatever follows the
// block is not looked at.
template <class Parsed>
auto block_from_input(PyObject* const* args) {
    auto result = Parsed::parse(arg_text(args[0], "input"));
    if (!result) throw_parse_error(result.error());
    return from_parsed(std::move(result).value());
}

}  // namespace vantrel::py
