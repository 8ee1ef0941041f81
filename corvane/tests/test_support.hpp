// Helpers shared by the parser tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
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

// Keeps a built test input alive for the whole test run, so that records
// made from it may outlive the expression that built it.
inline std::string_view keep(std::string text) {
    static std::deque<std::string> inputs;
    return inputs.emplace_back(std::move(text));
}

inline std::optional<std::string_view> sv(std::string_view s) { return s; }
inline constexpr std::optional<std::string_view> none = std::nullopt;

}  // namespace corvane::testing
