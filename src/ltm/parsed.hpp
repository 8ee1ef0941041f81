// Where the classes meet the parser library: conversions of parser records
// (slices of the input text) into owned records, and the parse entry that
// turns a parse error into the RuntimeError text.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "corvane/corvane.hpp"
#include "ltm/binding.hpp"
#include "ltm/records.hpp"

namespace vantrel::py {

Virtual from_parsed(const corvane::Virtual& parsed);
PoolMember from_parsed(const corvane::PoolMember& parsed);
Pool from_parsed(const corvane::Pool& parsed);
Partition from_parsed(const corvane::Partition& parsed);
SnatPool from_parsed(const corvane::SnatPool& parsed);
DataGroup from_parsed(const corvane::DataGroup& parsed);

// Each element converted with from_parsed, in order.
template <class Parsed>
auto collect_from_parsed(const std::vector<Parsed>& parsed) {
    std::vector<decltype(from_parsed(parsed.front()))> out;
    out.reserve(parsed.size());
    for (const auto& p : parsed) out.push_back(from_parsed(p));
    return out;
}

inline std::optional<std::string> to_owned(std::optional<std::string_view> s) {
    if (!s) return std::nullopt;
    return std::string(*s);
}

inline std::vector<std::string> collect_texts(const std::vector<std::string_view>& slices) {
    return {slices.begin(), slices.end()};
}

// Raises RuntimeError with the parse error's text form.
[[noreturn]] void throw_parse_error(const corvane::ParseError& error);

// The constructors that read one block of configuration text take it as
// their one argument `input`.
inline constexpr const char* input_names[] = {"input"};

// Their body: the block at the start of `input`, read by `Parsed::parse` and
// converted; whatever follows the block is not looked at.
template <class Parsed>
auto block_from_input(PyObject* const* args) {
    auto result = Parsed::parse(arg_text(args[0], "input"));
    if (!result) throw_parse_error(result.error());
    return from_parsed(result.value());
}

}  // namespace vantrel::py
