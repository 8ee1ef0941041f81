// The growth search's vocabulary: the grammar's tokens, phrases and block
// kinds that mutations insert, and how a text splits into tokens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace growth_search {

using Tokens = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The vocabulary: what mutations insert. Phrases of several tokens are split
// when they are inserted.

extern const std::vector<std::string> kKeywords;
// White space of the grammar and of Unicode.
extern const std::vector<std::string> kSeparators;
extern const std::vector<std::string> kPunctuation;
extern const std::vector<std::string> kNumbers;
extern const std::vector<std::string> kWords;

// The block kinds: each object's header, the blocks opened inside it (as the
// catalogue opens them) and the words of its body, which mutations of a
// genome of that kind prefer.
struct Kind {
    std::string header;
    std::vector<std::string> inner;
    std::vector<std::string> words;
};
extern const std::vector<Kind> kKinds;

// Which kind a text begins with, or kKinds.size() for none.
std::size_t kind_of(std::string_view text);

// Multi-token pieces that keep a unit inside the grammar more often than
// single tokens do.
extern const std::vector<std::string> kPhrases;
// Lines of a block's body, as a tail closes a block after one.
extern const std::vector<std::string> kItems;
extern const std::vector<std::string> kTails;
extern const std::vector<std::string> kFills;
extern const std::vector<std::string> kEnds;

// ---------------------------------------------------------------------------
// Tokens.

bool is_separator(std::string_view t);

// A token that is neither white space nor a brace nor a quote.
bool is_word(std::string_view t);

// A text as tokens: each white-space character (CRLF as one), brace and quote
// on its own, runs of anything else as words.
Tokens tokens_of(std::string_view s);

std::string joined(const Tokens& t);

// A text as a Python string literal, so that a lead can be pasted.
std::string quoted(std::string_view s);

}  // namespace growth_search
