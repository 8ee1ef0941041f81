// Checks shared by the fuzz harnesses. A broken property aborts, so libFuzzer
// keeps the input that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvane/parse_result.hpp"

namespace vantrel_fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text on one line: its line ends become blanks.
inline void to_one_line(std::string& text) {
    for (char& ch : text) {
        if (ch == '\n' || ch == '\r') ch = ' ';
    }
}

// `part` is a slice of `whole`.
inline bool within(std::string_view whole, std::string_view part) {
    auto b = reinterpret_cast<std::uintptr_t>(whole.data());
    auto p = reinterpret_cast<std::uintptr_t>(part.data());
    return part.empty() || (p >= b && p + part.size() <= b + whole.size());
}

// `part` is a slice that runs to the end of `whole`.
inline bool suffix_of(std::string_view whole, std::string_view part) {
    return part.size() <= whole.size() && part.data() + part.size() == whole.data() + whole.size();
}

// A result's rest (or its error's input) ends where the text ends, and the
// error text form can be built for any error.
template <class T>
void check_result(std::string_view input, const corvane::ParseResult<T>& r) {
    if (r.ok()) {
        check(suffix_of(input, r.rest()), "rest is not a suffix of the input");
        return;
    }
    const corvane::ParseError& e = r.error();
    if (e.outcome != corvane::ErrorOutcome::Incomplete && !e.input.empty())
        check(suffix_of(input, e.input), "error input is not a suffix of the input");
    std::string text = corvane::format_parse_error(e);
    check(text.rfind("Parsing ", 0) == 0, "error text does not begin with \"Parsing \"");
}

}  // namespace vantrel_fuzz
