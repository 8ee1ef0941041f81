// The TOML parser's shared pieces: the failure value it builds and the
// Parser class, whose members stand in three files: toml_parser.cpp (the
// document: headers, keys and their tables), toml_values.cpp (strings,
// arrays, inline tables, comments) and toml_numbers.cpp (numbers, dates and
// times).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/chars.hpp"
#include "formats/toml_bare_key.hpp"
#include "formats/toml_document.hpp"

namespace vantrel::toml::detail {

// ---- characters ---------------------------------------------------------------

using formats::hex_value;
using formats::is_digit;
using toml::is_bare_key_char;

// ---- the failure value ----------------------------------------------------------

// One thing the parser looked for at the failure point.
struct Expect {
    enum class Form : std::uint8_t { Char, Literal, Description } form;
    char ch = 0;
    const char* text = nullptr;
};
constexpr Expect ch(char c) { return {Expect::Form::Char, c, nullptr}; }
constexpr Expect lit(const char* t) { return {Expect::Form::Literal, 0, t}; }
constexpr Expect desc(const char* t) { return {Expect::Form::Description, 0, t}; }

struct Failure {
    std::size_t offset = 0;
    const char* label = nullptr;
    std::vector<Expect> expected;
    std::string reason;
};

// ---- the parser -------------------------------------------------------------------

// Where the parts of a decimal number stand once scanned.
struct DecimalScan {
    std::size_t start = 0;    // its sign, or its first digit
    std::size_t digits = 0;   // its first digit
    std::size_t int_end = 0;  // just past the integer part
    std::size_t exp_at = 0;   // the exponent's "e", or 0 for none
    bool neg = false;
    bool is_float = false;  // a fraction or an exponent
};

struct KeyPart {
    std::string_view text;  // decoded: a view into the text, or into the arena
    Span span;
};

class Parser {
public:
    // Items and decoded texts are made in `arena`.
    Parser(std::string_view s, Arena& arena) : s_(s), arena_(arena) {}

    bool parse_document(Item& root);
    Failure failure;

private:
    std::string_view s_;
    Arena& arena_;
    std::size_t p_ = 0;
    std::size_t depth_ = 0;
    Item* root_ = nullptr;
    Item* current_ = nullptr;                     // the table key-value lines go to
    std::vector<std::string_view> current_path_;  // its keys, for messages
    // A string with escapes is decoded here, then copied to the arena.
    std::string decoded_;
    // The key being read, one buffer per nesting level (an inline table's
    // keys are read while its own key waits for the value).
    std::vector<std::vector<KeyPart>> keys_ = std::vector<std::vector<KeyPart>>(max_depth + 1);

    int peek(std::size_t k = 0) const noexcept {
        return p_ + k < s_.size() ? static_cast<unsigned char>(s_[p_ + k]) : -1;
    }
    bool at_end() const noexcept { return p_ >= s_.size(); }
    bool consume(char c) noexcept {
        if (peek() == static_cast<unsigned char>(c)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool consume_word(std::string_view w) noexcept {
        if (s_.substr(p_, w.size()) == w) {
            p_ += w.size();
            return true;
        }
        return false;
    }
    void skip_ws() noexcept {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    }
    bool consume_newline() noexcept {
        if (peek() == '\n') {
            ++p_;
            return true;
        }
        if (peek() == '\r' && peek(1) == '\n') {
            p_ += 2;
            return true;
        }
        return false;
    }
    void skip_comment() noexcept;
    std::size_t text_char_len() const noexcept;
    bool consume_text_char(std::string& out, const char* label);
    void skip_basic_run() noexcept;
    void append_basic_run(std::string& out);
    std::string_view keep_decoded();
    std::size_t closing_quotes(char quote) const noexcept;
    bool skip_ws_comments_newlines();

    // Failure building (cold).
    [[gnu::cold, gnu::noinline]] bool fail(std::size_t at, const char* label,
                                           std::initializer_list<Expect> exp = {});
    [[gnu::cold, gnu::noinline]] bool fail_reason(std::size_t at, const char* label, std::string reason);
    [[gnu::cold, gnu::noinline]] bool pass_label(const char* label);
    [[gnu::cold, gnu::noinline]] bool fail_duplicate(std::size_t at, const char* label, std::string_view key,
                                                     const std::vector<std::string_view>* path);
    [[gnu::cold, gnu::noinline]] bool fail_extend(std::size_t at, const char* label, const Item& v,
                                                  const std::vector<KeyPart>& key);

    bool parse_line_end();
    bool parse_header();
    bool parse_key(std::vector<KeyPart>& key);
    bool parse_simple_key(KeyPart& part);
    bool parse_keyval(Item& table, bool in_inline);
    Item* insert_key(Item& table, bool in_inline, const std::vector<KeyPart>& key, std::size_t start);

    bool parse_value(Item& out);
    bool parse_basic_string(std::string_view& out);
    bool parse_literal_string(std::string_view& out);
    bool parse_ml_basic_string(std::string_view& out);
    bool parse_ml_literal_string(std::string_view& out);
    bool parse_escape(std::string& out);
    bool parse_array(Item& out);
    bool parse_inline_table(Item& out);
    bool parse_number_or_datetime(Item& out);
    bool parse_number(Item& out);
    bool scan_decimal(DecimalScan& n);
    bool integer_from_scan(Item& out, const DecimalScan& n);
    bool float_from_scan(Item& out, const DecimalScan& n);
    bool scan_digits(const char* label);
    bool parse_prefixed_integer(Item& out, int base, const char* label);
    bool parse_datetime(Item& out);
    bool parse_time(std::string& text);
    bool consume_digits(int count, int& value) noexcept;
};

}  // namespace vantrel::toml::detail
