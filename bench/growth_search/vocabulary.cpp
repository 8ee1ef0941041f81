// The growth search's vocabulary: the lists of tokens, phrases and block
// kinds that mutations insert, and the splitting of texts into tokens.
#include "vocabulary.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace growth_search {

const std::vector<std::string> kKeywords = {
    "ltm virtual",
    "ltm pool",
    "ltm snatpool",
    "ltm data-group internal",
    "auth partition",
    "ltm",
    "auth",
    "members",
    "profiles",
    "policies",
    "persist",
    "records",
    "data",
    "type",
    "description",
    "vlans",
    "vlans-enabled",
    "vlans-disabled",
    "rules",
    "fqdn",
    "context",
    "default",
    "source-address-translation",
    "security-log-profiles",
    "disabled",
    "enabled",
    "ratio",
    "address",
    "monitor",
    "partition",
    "default-route-domain",
    "destination",
    "pool",
    "name",
    "autopopulate",
    "min-active-members",
    "priority-group",
    "session",
    "state",
    "load-balancing-mode",
    "creation-time",
    "last-modified-time",
    "mask",
    "source",
    "translate-address",
    "translate-port",
    "ip-protocol",
    "fallback-persistence",
    "fw-enforced-policy",
    "none",
    "all",
    "clientside",
    "serverside",
    "string",
    "integer",
    "ip",
    "user-up",
    "user-disabled",
    "monitor-enabled",
    "up",
    "down",
    "round-robin",
    "internal",
    "node",
    "snat",
};
// Only the space, the tab, CR, LF and CRLF are white space to the grammar. VT, FF and the four
// Unicode sequences are white space to tokens_of but not to the parser. "  " and "\n    " split
// into several one-character tokens, while "\r\n" stays one.
const std::vector<std::string> kSeparators = {
    " ",
    " ",
    "  ",
    "\t",
    "\n",
    "\n",
    "\r\n",
    "\r",
    "\x0b",
    "\x0c",
    "\n    ",
    "\xe3\x80\x80",  // U+3000
    "\xc2\xa0",      // U+00A0
    "\xe2\x80\xa8",  // U+2028
    "\xc2\x85",      // U+0085
};
// Pieces such as "{}", "}{", "{ }", "\"k\"" and "\\\"" split into several tokens when inserted.
const std::vector<std::string> kPunctuation = {"{",  "}", "{", "}", "{}", "}{", "\"", "\"\"", "\"k\"",
                                               "\\", "/", ":", "%", ".",  "-",  "#",  "{ }",  "\\\""};
// 65535 is the largest value read_u16 accepts, and 65536 is the first it rejects.
const std::vector<std::string> kNumbers = {
    "0",
    "1",
    "9",
    "80",
    "65535",
    "65536",
    "70000",
    "4294967296",
    "-1",
    std::string(70, '0'),
    // Not "1" + std::string(70, '0'): in a file of its own, gcc 12 takes that
    // static initializer for an overlapping copy (-Wrestrict).
    std::string("1").append(70, '0'),
    std::string(200, '0'),
};
// Words shaped like path and destination pieces: partition, name, "%" route domain and ":" port.
// The last entry is a non-ASCII digit that the path pattern's \d (category Nd) accepts.
const std::vector<std::string> kWords = {
    "x",
    "y",
    "a",
    "m",
    "p",
    "k",
    "v",
    "/Common/a",
    "/Common/m:80",
    "/Common/p",
    "m:80",
    "1.2.3.4",
    "1.2.3.4:80",
    "1.2.3.4%1:80",
    "::1",
    "::1.80",
    "a.b",
    "x:y",
    "/Common/",
    "/a/b/c",
    "\xc3\xa9",
    "\xd9\xa3",  // an Arabic-Indic digit
};
// Each header ends in " a {", which kind_of relies on when it strips four characters.
const std::vector<Kind> kKinds = {
    {"ltm virtual a {",
     {"profiles {", "p {", "policies {", "persist {", "persist p {", "source-address-translation {", "vlans {",
      "rules {", "security-log-profiles {", "x {", "{", "x y {"},
     {"destination",
      "pool",
      "profiles",
      "policies",
      "persist",
      "rules",
      "vlans",
      "vlans-enabled",
      "vlans-disabled",
      "source-address-translation",
      "security-log-profiles",
      "description",
      "disabled",
      "enabled",
      "ip-protocol",
      "mask",
      "source",
      "translate-address",
      "translate-port",
      "fallback-persistence",
      "fw-enforced-policy",
      "creation-time",
      "last-modified-time",
      "context",
      "default",
      "type",
      "pool",
      "clientside",
      "serverside",
      "all"}},
    {"ltm pool a {",
     {"members {", "m {", "fqdn {", "x {", "{"},
     {"members", "monitor", "load-balancing-mode", "min-active-members", "description", "address", "fqdn",
      "autopopulate", "name", "ratio", "priority-group", "session", "state", "round-robin", "user-up", "user-disabled",
      "monitor-enabled", "enabled", "disabled"}},
    {"ltm snatpool a {", {"members {", "{"}, {"members", "description", "partition"}},
    {"ltm data-group internal a {",
     {"records {", "k {", "\"k\" {"},
     {"records", "data", "type", "description", "string", "integer", "ip"}},
    {"auth partition a {", {"x {", "{"}, {"default-route-domain", "description"}},
};

// Returns the kind whose header, minus its trailing " a {", occurs earliest anywhere in the text.
// An unfound header gives npos, which is never below `at`, so it never wins. On a tie the earlier
// kind in kKinds stays, because the test is strict. With no header found, `best` keeps
// kKinds.size().
std::size_t kind_of(std::string_view text) {
    std::size_t best = kKinds.size(), at = std::string_view::npos;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const std::string_view h = kKinds[k].header;
        // Every header ends in the four characters " a {", so "ltm pool a {" searches for "ltm
        // pool". For the text "ltm pool x { ltm virtual", pool is found at 0 and virtual at 13, so
        // pool is returned.
        const std::size_t pos = text.find(h.substr(0, h.size() - 4));  // "ltm pool a {" without " a {"
        if (pos < at) {
            at = pos;
            best = k;
        }
    }
    return best;
}

// Several phrases leave a brace open ("members {", "fqdn {", "ltm node n {"), and
// "min-active-members x }" closes one it did not open. This lets insertions nest or close blocks.
const std::vector<std::string> kPhrases = {
    "members {",
    "m { ratio x }",
    "m { ratio 70000 }",
    "p { context x }",
    "k { data v }",
    "fqdn {",
    "vlans { a b }",
    "description \"d\"",
    "min-active-members x }",
    "x{}y{}",
    "{ a }",
    "{ a b c d }",
    "address 1.2.3.4",
    "monitor none",
    "session user-enabled",
    "type string",
    "name x",
    "autopopulate enabled",
    "destination /Common/1.2.3.4:80",
    "pool /Common/p",
    "persist { p { default yes } }",
    "profiles { p { context all } }",
    "rules { r }",
    "records { k { } }",
    "ltm node n {",
};
const std::vector<std::string> kItems = {
    "x y", "x", "name x", "address 1.2.3.4", "description \"d\"", "x { y }", "\"k\" { data v }"};
const std::vector<std::string> kTails = {"",     "}",  "}\n", "\n}\n",  "\n }\n}\n", "\n",  "{",     "x",
                                         "}}\n", "\"", " }",  "}\n}\n", "\r\n}\r\n", "{\n", " x }\n"};
const std::vector<std::string> kFills = {" ", "x",  "\n", "\xe3\x80\x80", "\xc2\xa0", "0",   "{",
                                         "}", "\"", "{}", "\t",           "x ",       "\r\n"};
const std::vector<std::string> kEnds = {"\n", "}\n", " {\n}\n", "{", " }", "\n}\n"};

namespace {

// VT and FF count here too, so tokens_of gives them tokens of their own, even though the grammar
// does not treat them as white space.
bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\x0b' || c == '\x0c'; }

// The length of the Unicode white space at the start of `s`, or 0.
std::size_t unicode_blank(std::string_view s) {
    // None of the four sequences is a prefix of another, so the order of the checks does not
    // change the result.
    for (std::string_view b : {"\xe3\x80\x80", "\xc2\xa0", "\xe2\x80\xa8", "\xc2\x85"}) {
        if (s.substr(0, b.size()) == b) return b.size();
    }
    return 0;
}

}  // namespace

// A token is a separator when it is exactly one Unicode blank or a run of ASCII blanks. A mixed
// token such as "\n" followed by U+00A0 is not a separator.
bool is_separator(std::string_view t) {
    if (t.empty()) return false;
    if (unicode_blank(t) == t.size()) return true;
    return std::all_of(t.begin(), t.end(), is_ascii_blank);
}

bool is_word(std::string_view t) { return !t.empty() && !is_separator(t) && t != "{" && t != "}" && t != "\""; }

// Every byte lands in exactly one token, so joined(tokens_of(s)) == s. For example, "a {\r\nb}"
// gives "a", " ", "{", "\r\n", "b", "}".
Tokens tokens_of(std::string_view s) {
    Tokens out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = 1;
        // CRLF is checked before the single blanks so that it stays one token.
        if (s.substr(i, 2) == "\r\n") {
            n = 2;
        } else if (std::size_t u = unicode_blank(s.substr(i)); u != 0) {
            n = u;
        } else if (!is_ascii_blank(s[i]) && s[i] != '{' && s[i] != '}' && s[i] != '"') {
            // A word ends at an ASCII blank, a brace, a quote or the start of a Unicode blank. Any
            // other byte at or above 0x80 stays part of the word.
            while (i + n < s.size() && !is_ascii_blank(s[i + n]) && s[i + n] != '{' && s[i + n] != '}' &&
                   s[i + n] != '"' && unicode_blank(s.substr(i + n)) == 0)
                ++n;
        }
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// This is the inverse of tokens_of: the tokens are concatenated with nothing between them.
std::string joined(const Tokens& t) {
    std::string out;
    for (const std::string& s : t) out += s;
    return out;
}

// ASCII controls without a short escape, and DEL, are written as \xNN. For example, VT becomes
// "\x0b".
std::string quoted(std::string_view s) {
    std::string out = "\"";
    char buf[16];
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '\\' || c == '"') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7f) {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // Texts are joined from whole tokens, so every sequence is complete.
        const std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        std::uint32_t cp = c & (n == 2 ? 0x1fu : n == 3 ? 0x0fu : 0x07u);
        // The loop bound stops the decode at the end of the text.
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3fu);
        std::snprintf(buf, sizeof buf, cp > 0xffff ? "\\U%08x" : "\\u%04x", cp);
        out += buf;
        i += n;
    }
    return out + "\"";
}

}  // namespace growth_search
