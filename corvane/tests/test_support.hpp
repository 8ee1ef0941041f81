// Helpers shared by the parser tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "corvane/parse_result.hpp"

namespace corvane::testing {

// An ordinary error of `kind` whose remaining input is `remaining`.
template <class T>
void expect_error(const ParseResult<T>& r, ErrorKind kind, std::string_view remaining) {
    ASSERT_FALSE(r.ok()) << "parsed, rest: " << r.rest();
    EXPECT_EQ(r.error().outcome, ErrorOutcome::Error);
    EXPECT_EQ(error_kind_name(r.error().kind), error_kind_name(kind));
    EXPECT_EQ(r.error().input, remaining);
}

// A row of an error table: an input and the ordinary error it gives.
struct ErrorCase {
    const char* name;
    std::string_view input;
    ErrorKind kind;
    std::string_view remaining;
};

// Every row through `parse` (input to parse result).
template <class Parse>
void expect_errors(std::span<const ErrorCase> cases, Parse&& parse) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_error(parse(c.input), c.kind, c.remaining);
    }
}

template <class T>
void expect_incomplete(const ParseResult<T>& r, std::size_t needed) {
    ASSERT_FALSE(r.ok()) << "parsed, rest: " << r.rest();
    EXPECT_EQ(r.error().outcome, ErrorOutcome::Incomplete);
    EXPECT_EQ(r.error().needed, std::optional<std::size_t>(needed));
}

// A copy of the result's value; fails the test (with the error's text) when
// it is an error. The record still borrows the input.
template <class T>
T parsed(const ParseResult<T>& r) {
    EXPECT_TRUE(r.ok()) << format_parse_error(r.error());
    return r.value();
}

// A row of a table that mixes successes and errors: with `value`, the value
// and the rest; without, an ordinary error of `kind` at `rest_or_remaining`.
template <class T, class V>
void expect_outcome(const ParseResult<T>& r, const std::optional<V>& value, std::string_view rest_or_remaining,
                    ErrorKind kind) {
    if (value) {
        EXPECT_EQ(parsed(r), *value);
        EXPECT_EQ(r.rest(), rest_or_remaining);
    } else {
        expect_error(r, kind, rest_or_remaining);
    }
}

// Keeps a built test input alive for the whole test run, so that records
// made from it may outlive the expression that built it.
inline std::string_view keep(std::string text) {
    static std::deque<std::string> inputs;
    return inputs.emplace_back(std::move(text));
}

inline std::optional<std::string_view> sv(std::string_view s) { return s; }
inline constexpr std::optional<std::string_view> none = std::nullopt;

}  // namespace corvane::testing
