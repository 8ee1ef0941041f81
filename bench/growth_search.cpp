// A breeding search for texts on which some parser's counted work grows faster
// than the text: a catalogue of shapes proves only its shapes, so this one
// breeds new ones, steered by the growth of the steps.
//
// A genome is a head, a unit and a tail, and optionally a fill with its end,
// each a list of the grammar's tokens (keywords of every block kind, braces,
// quotes, white space of every sort, digits, words). Its text at a size is
// head + unit × k + tail (+ fill × j + end), as counted::Family builds it.
// For each parser of counted.hpp, its fitness is how the parser's counted
// steps a byte grow from the search size s to 4s (and on, while they grow);
// steps are exact, so nothing is timed and every parse runs in this process.
// Each parser keeps two elites: the genomes whose steps a byte grow most, and
// those it works hardest on. Children come from mutating and splicing them
// and the seeds.
//
// A genome whose steps a byte grow by the margin from each size to the next,
// from s up to 1024s or to a size whose parse would take too long, is a
// lead. Its tokens are pared down to those that keep it growing; a lead that
// holds the keywords and the fill of one already found for the parser
// counts as that one found again. Each new lead is read at the recheck sizes
// (1, 4 and 16 MB) in a child process with a time limit, one child at a time
// beside the search; a child that runs out of time counts as growth
// confirmed. The program prints every lead that survives, writes them to
// --out, and exits 1 when one does.
//
//     growth_search [--seconds S | --evaluations N] [--seed N] [--seeds FILE]
//                   [--without-family NAME]... [--size BYTES] [--margin M]
//                   [--recheck-mb 1,4,16] [--recheck-seconds S] [--out FILE]
//     growth_search --measure FILE [--size BYTES]
//
// --seeds reads more starting genomes, one a line: head, unit, tail, fill
// and end separated by tabs, with \\, \t, \n and \r escaped
// (bench/search_seeds.py writes hostile.py's catalogue so). The families of
// counted.hpp are seeds too, but those named by --without-family. --measure
// prints the steps a byte of every parser on each genome of a file of that
// form, at s, 4s, ... 1024s.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corvane/work.hpp"
#include "counted.hpp"

namespace {

namespace counted = corvane::counted;
using Tokens = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The vocabulary: what mutations insert. Phrases of several tokens are split
// when they are inserted.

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
// White space of the grammar and of Unicode.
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
const std::vector<std::string> kPunctuation = {"{",  "}", "{", "}", "{}", "}{", "\"", "\"\"", "\"k\"",
                                               "\\", "/", ":", "%", ".",  "-",  "#",  "{ }",  "\\\""};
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
    "1" + std::string(70, '0'),
    std::string(200, '0'),
};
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
// The block kinds: each object's header, the blocks opened inside it (as the
// catalogue opens them) and the words of its body, which mutations of a
// genome of that kind prefer.
struct Kind {
    std::string header;
    std::vector<std::string> inner;
    std::vector<std::string> words;
};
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

// Which kind a text begins with, or kKinds.size() for none.
std::size_t kind_of(std::string_view text) {
    std::size_t best = kKinds.size(), at = std::string_view::npos;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const std::string_view h = kKinds[k].header;
        const std::size_t pos = text.find(h.substr(0, h.size() - 4));  // "ltm pool a {" without " a {"
        if (pos < at) {
            at = pos;
            best = k;
        }
    }
    return best;
}

// Multi-token pieces that keep a unit inside the grammar more often than
// single tokens do.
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
// Lines of a block's body, as a tail closes a block after one.
const std::vector<std::string> kItems = {
    "x y", "x", "name x", "address 1.2.3.4", "description \"d\"", "x { y }", "\"k\" { data v }"};
const std::vector<std::string> kTails = {"",     "}",  "}\n", "\n}\n",  "\n }\n}\n", "\n",  "{",     "x",
                                         "}}\n", "\"", " }",  "}\n}\n", "\r\n}\r\n", "{\n", " x }\n"};
const std::vector<std::string> kFills = {" ", "x",  "\n", "\xe3\x80\x80", "\xc2\xa0", "0",   "{",
                                         "}", "\"", "{}", "\t",           "x ",       "\r\n"};
const std::vector<std::string> kEnds = {"\n", "}\n", " {\n}\n", "{", " }", "\n}\n"};

// ---------------------------------------------------------------------------
// Tokens.

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\x0b' || c == '\x0c'; }

// The length of the Unicode white space at the start of `s`, or 0.
std::size_t unicode_blank(std::string_view s) {
    for (std::string_view b : {"\xe3\x80\x80", "\xc2\xa0", "\xe2\x80\xa8", "\xc2\x85"}) {
        if (s.substr(0, b.size()) == b) return b.size();
    }
    return 0;
}

bool is_separator(std::string_view t) {
    if (t.empty()) return false;
    if (unicode_blank(t) == t.size()) return true;
    return std::all_of(t.begin(), t.end(), is_ascii_blank);
}

// A token that is neither white space nor a brace nor a quote.
bool is_word(std::string_view t) { return !t.empty() && !is_separator(t) && t != "{" && t != "}" && t != "\""; }

// A text as tokens: each white-space character (CRLF as one), brace and quote
// on its own, runs of anything else as words.
Tokens tokens_of(std::string_view s) {
    Tokens out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = 1;
        if (s.substr(i, 2) == "\r\n") {
            n = 2;
        } else if (std::size_t u = unicode_blank(s.substr(i)); u != 0) {
            n = u;
        } else if (!is_ascii_blank(s[i]) && s[i] != '{' && s[i] != '}' && s[i] != '"') {
            while (i + n < s.size() && !is_ascii_blank(s[i + n]) && s[i + n] != '{' && s[i + n] != '}' &&
                   s[i + n] != '"' && unicode_blank(s.substr(i + n)) == 0)
                ++n;
        }
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string joined(const Tokens& t) {
    std::string out;
    for (const std::string& s : t) out += s;
    return out;
}

// A text as a Python string literal, so that a lead can be pasted.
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
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3fu);
        std::snprintf(buf, sizeof buf, cp > 0xffff ? "\\U%08x" : "\\u%04x", cp);
        out += buf;
        i += n;
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------
// Genomes.

struct Genome {
    Tokens head, unit, tail, fill, end;

    counted::Family family() const {
        return counted::Family{"", joined(head), joined(unit), joined(tail), joined(fill), joined(end)};
    }
    std::string key() const {
        return joined(head) + '\x01' + joined(unit) + '\x01' + joined(tail) + '\x01' + joined(fill) + '\x01' +
               joined(end);
    }
};

// What a lead is known by: the keywords of its head, unit and tail (any
// other word, a name or a number, as "#"), and its fill; a lead of no words
// by its unit, white space aside.
struct Signature {
    std::set<std::string> words;
    std::string fill;
    std::string unit;

    explicit Signature(const Genome& g) : fill(joined(g.fill)) {
        static const std::set<std::string> keywords = [] {
            std::set<std::string> out;
            auto add = [&](const std::string& phrase) {
                for (const std::string& t : tokens_of(phrase)) {
                    if (is_word(t)) out.insert(t);
                }
            };
            for (const std::string& k : kKeywords) add(k);
            for (const Kind& k : kKinds) {
                for (const std::string& w : k.words) add(w);
            }
            return out;
        }();
        for (const Tokens* part : {&g.head, &g.unit, &g.tail}) {
            for (const std::string& t : *part) {
                if (is_word(t)) words.insert(keywords.count(t) != 0 ? t : "#");
            }
        }
        for (const std::string& t : g.unit) {
            if (!is_separator(t)) unit += t;
        }
    }

    // Whether a genome that grows is this lead found again: it holds every
    // keyword of the lead's, and its fill is the lead's. Variants of a lead
    // (other separators, braces, names, or words added) are one lead; growth
    // of another cause that shares a lead's words shows once that lead is
    // fixed.
    bool covers(const Signature& other) const {
        if (fill != other.fill) return false;
        if (words.empty()) return unit == other.unit;
        return std::includes(other.words.begin(), other.words.end(), words.begin(), words.end());
    }
};

class Breeder {
public:
    explicit Breeder(std::uint64_t seed) : rng_(seed) {
        for (const Kind& k : kKinds) {
            heads_.push_back(k.header + "\n");
            for (const std::string& inner : k.inner) {
                heads_.push_back(k.header + "\n " + inner + "\n");
                heads_.push_back(k.header + " " + inner + "\n");
            }
        }
        for (const counted::Parser& p : counted::parsers()) heads_.emplace_back(p.head);
        heads_.emplace_back("");
        heads_.emplace_back("ltm pool p {\n members {\n");
        heads_.emplace_back("ltm virtual v {\n profiles {\n");
        heads_.emplace_back("ltm data-group internal d {\n records {\n");
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }

    // A token or phrase of any class, as tokens; a keyword is one of the
    // words of the genome's kind half the time, and is followed by a
    // separator half the time, as keywords are in a body.
    Tokens any_piece() {
        switch (below(8)) {
            case 0:
            case 1: {
                Tokens t =
                    tokens_of(kind_ < kKinds.size() && chance(0.5) ? pick(kKinds[kind_].words) : pick(kKeywords));
                if (chance(0.5)) t.push_back(pick(kSeparators));
                return t;
            }
            case 2: return {pick(kSeparators)};
            case 3: return tokens_of(pick(kPunctuation));
            case 4: return tokens_of(pick(kNumbers));
            case 5: return tokens_of(pick(kWords));
            case 6: return tokens_of(pick(kPhrases));
            default: {
                const Kind& k = kind_ < kKinds.size() && chance(0.5) ? kKinds[kind_] : pick(kKinds);
                return tokens_of(chance(0.3) ? k.header : pick(k.inner));
            }
        }
    }

    // A fresh genome, like the catalogue's random mixes: keywords, braces,
    // quotes and separators, under a random head.
    Genome random_genome() {
        Genome g;
        g.head = tokens_of(pick(heads_));
        kind_ = kind_of(joined(g.head));
        const std::size_t parts = 1 + below(8);
        for (std::size_t i = 0; i < parts; ++i) {
            Tokens piece = any_piece();
            g.unit.insert(g.unit.end(), piece.begin(), piece.end());
            if (chance(0.7)) g.unit.push_back(pick(kSeparators));
        }
        g.tail = tokens_of(pick(kTails));
        if (chance(0.1)) {
            g.fill = tokens_of(pick(kFills));
            g.end = tokens_of(pick(kEnds));
        }
        return g;
    }

    // One mutation of `g` most often, sometimes more; some take from `other`.
    Genome child(Genome g, const Genome& other) {
        kind_ = kind_of(joined(g.head) + joined(g.unit));
        const std::size_t times = chance(0.6) ? 1 : chance(0.6) ? 2 : 3 + below(3);
        for (std::size_t i = 0; i < times; ++i) mutate(g, other);
        repair(g);
        return g;
    }

private:
    Tokens& some_part(Genome& g) {
        const std::size_t r = below(20);
        if (r < 12) return g.unit;
        if (r < 16) return g.head;
        if (r < 19) return g.tail;
        return g.fill.empty() ? g.unit : g.fill;
    }

    void mutate(Genome& g, const Genome& other) {
        switch (below(13)) {
            case 0:
            case 1: {  // insert a token or phrase
                Tokens& part = some_part(g);
                Tokens piece = any_piece();
                part.insert(part.begin() + static_cast<std::ptrdiff_t>(below(part.size() + 1)), piece.begin(),
                            piece.end());
                break;
            }
            case 2: {  // delete a slice of one to three tokens
                Tokens& part = some_part(g);
                if (part.empty()) break;
                const std::size_t at = below(part.size());
                const std::size_t n = std::min(part.size() - at, 1 + below(3));
                part.erase(part.begin() + static_cast<std::ptrdiff_t>(at),
                           part.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 3: {  // replace a token
                Tokens& part = some_part(g);
                if (part.empty()) break;
                const std::size_t at = below(part.size());
                Tokens piece = is_separator(part[at]) ? Tokens{pick(kSeparators)} : any_piece();
                part.erase(part.begin() + static_cast<std::ptrdiff_t>(at));
                part.insert(part.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
                break;
            }
            case 4: {  // change one separator everywhere (or to none)
                std::vector<std::string> seen;
                for (Tokens* part : {&g.head, &g.unit, &g.tail, &g.fill, &g.end}) {
                    for (const std::string& t : *part) {
                        if (is_separator(t)) seen.push_back(t);
                    }
                }
                if (seen.empty()) break;
                const std::string from = pick(seen);
                const std::string to = chance(0.15) ? std::string() : pick(kSeparators);
                for (Tokens* part : {&g.head, &g.unit, &g.tail, &g.fill, &g.end}) {
                    Tokens out;
                    for (const std::string& t : *part) {
                        if (t != from) {
                            out.push_back(t);
                        } else if (!to.empty()) {
                            out.push_back(to);
                        }
                    }
                    *part = std::move(out);
                }
                break;
            }
            case 5: {  // splice: a prefix of this unit, a suffix of the other's
                const std::size_t a = below(g.unit.size() + 1);
                const std::size_t b = below(other.unit.size() + 1);
                g.unit.resize(a);
                g.unit.insert(g.unit.end(), other.unit.begin() + static_cast<std::ptrdiff_t>(b), other.unit.end());
                break;
            }
            case 6: {  // a head or tail from the other genome, from the lists, or swapped
                const std::size_t r = below(5);
                if (r == 0) g.head = other.head;
                if (r == 1) g.tail = other.tail;
                if (r == 2) g.head = tokens_of(pick(heads_));
                if (r == 3) g.tail = tokens_of(pick(kTails));
                if (r == 4) std::swap(g.head, g.tail);
                break;
            }
            case 7: {  // duplicate a slice of the unit
                if (g.unit.empty()) break;
                const std::size_t at = below(g.unit.size());
                const std::size_t n = std::min(g.unit.size() - at, 1 + below(6));
                const Tokens slice(g.unit.begin() + static_cast<std::ptrdiff_t>(at),
                                   g.unit.begin() + static_cast<std::ptrdiff_t>(at + n));
                g.unit.insert(g.unit.begin() + static_cast<std::ptrdiff_t>(at + n), slice.begin(), slice.end());
                break;
            }
            case 8: {  // move the unit's first or last tokens into the head or tail
                if (g.unit.size() < 2) break;
                const std::size_t n = 1 + below(std::min<std::size_t>(g.unit.size() - 1, 4));
                if (chance(0.5)) {
                    g.head.insert(g.head.end(), g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(n));
                    g.unit.erase(g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(n));
                } else {
                    g.tail.insert(g.tail.begin(), g.unit.end() - static_cast<std::ptrdiff_t>(n), g.unit.end());
                    g.unit.erase(g.unit.end() - static_cast<std::ptrdiff_t>(n), g.unit.end());
                }
                break;
            }
            case 9: {  // rotate the unit
                if (g.unit.size() < 2) break;
                std::rotate(g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(1 + below(g.unit.size() - 1)),
                            g.unit.end());
                break;
            }
            case 10: {  // a fill, or none
                if (!g.fill.empty() && chance(0.4)) {
                    g.fill.clear();
                    g.end.clear();
                } else {
                    g.fill = chance(0.3) && !other.fill.empty() ? other.fill : tokens_of(pick(kFills));
                    g.end = tokens_of(pick(kEnds));
                }
                break;
            }
            case 11: {  // a tail that closes some of what a unit leaves open
                std::ptrdiff_t open = 0;
                for (const std::string& t : g.unit) open += t == "{" ? 1 : t == "}" ? -1 : 0;
                const std::size_t closes = 1 + below(static_cast<std::size_t>(std::max<std::ptrdiff_t>(open, 1)) + 1);
                g.tail.clear();
                if (chance(0.6)) {
                    g.tail = tokens_of(pick(kItems));
                    g.tail.push_back(pick(kSeparators));
                }
                for (std::size_t i = 0; i < closes; ++i) {
                    g.tail.emplace_back("}");
                    if (chance(0.5)) g.tail.push_back(pick(kSeparators));
                }
                break;
            }
            default: {  // the other genome's unit, or a slice of it inserted
                if (chance(0.3)) {
                    g.unit = other.unit;
                } else if (!other.unit.empty()) {
                    const std::size_t at = below(other.unit.size());
                    const std::size_t n = std::min(other.unit.size() - at, 1 + below(6));
                    g.unit.insert(g.unit.begin() + static_cast<std::ptrdiff_t>(below(g.unit.size() + 1)),
                                  other.unit.begin() + static_cast<std::ptrdiff_t>(at),
                                  other.unit.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                break;
            }
        }
    }

    // Keeps a genome within bounds: a unit of at least one token (the text
    // repeats it) and parts short enough that a unit repeats many times at
    // the search's sizes.
    void repair(Genome& g) {
        if (joined(g.unit).empty()) g.unit = any_piece();
        auto trim = [](Tokens& t, std::size_t tokens, std::size_t bytes) {
            if (t.size() > tokens) t.resize(tokens);
            while (!t.empty() && joined(t).size() > bytes) t.pop_back();
        };
        trim(g.unit, 48, 256);
        if (g.unit.empty()) g.unit = {"{"};
        trim(g.head, 32, 160);
        trim(g.tail, 32, 160);
        trim(g.fill, 4, 16);
        trim(g.end, 8, 32);
        if (joined(g.fill).empty()) {
            g.fill.clear();
            g.end.clear();
        }
    }

    std::mt19937_64 rng_;
    std::vector<std::string> heads_;
    std::size_t kind_ = kKinds.size();  // of the genome being mutated
};

// ---------------------------------------------------------------------------
// Counting.

const std::vector<counted::Parser>& parsers() { return counted::parsers(); }

std::uint64_t steps_of(const counted::Parser& p, std::string_view text) {
    const std::uint64_t before = corvane::work::steps();
    (void)p.parse(text);
    return corvane::work::steps() - before;
}

double per_byte(std::uint64_t steps, std::size_t size) {
    return static_cast<double>(steps) / static_cast<double>(size + 1);
}

// Steps a byte of one parser on one text family at the search size s and at
// 4, 16, ... times it, as far as measured.
struct Curve {
    std::vector<double> at;  // at[k]: at s × 4^k

    // The growth from s × 4^k to 4 times that.
    double growth(std::size_t k) const { return at[k] > 0 ? at[k + 1] / at[k] : 0; }
    double least_growth() const {
        double least = growth(0);
        for (std::size_t k = 1; k + 1 < at.size(); ++k) least = std::min(least, growth(k));
        return least;
    }
};

// A curve goes up to s × 4^(kPoints - 1) (2 MB from 2 KB): steps a byte
// that jump between two sizes (a table set up for texts past some size) and
// then stay flat grow at a few pairs of small sizes, and only a longer curve
// tells them from growth that goes on.
constexpr std::size_t kPoints = 6;
// A size is measured only if its parse would take at most this many steps
// were the curve quadratic: past it, a growth that held so far is taken as
// it is, as the parse would take seconds.
constexpr double kStepBudget = 3e8;
// A growth of this much at each pair so far is measured at the next size too,
// so that an elite's score is its least growth.
constexpr double kLook = 1.05;

// Whether the next size of `c` is cheap enough to measure.
bool affordable(const Curve& c, std::size_t size) {
    const double next = static_cast<double>(size << (2 * c.at.size()));
    return c.at.back() * 4 * next <= kStepBudget;
}

// Measures `c` at larger sizes while it grows by at least `by` at each pair
// and the next size is affordable.
void extend(const counted::Parser& p, const counted::Family& f, std::size_t size, double by, Curve& c) {
    while (c.at.size() < kPoints && c.growth(c.at.size() - 2) >= by && affordable(c, size)) {
        const std::string text = f.text(size << (2 * c.at.size()));
        c.at.push_back(per_byte(steps_of(p, text), text.size()));
    }
}

// A lead grows by the margin at every pair of sizes measured, up to kPoints
// or to a size too costly to measure.
bool is_lead(const Curve& c, std::size_t size, double margin) {
    return c.least_growth() >= margin && (c.at.size() == kPoints || !affordable(c, size));
}

Curve curve_of(const counted::Parser& p, const counted::Family& f, std::size_t size) {
    const std::string a = f.text(size), b = f.text(4 * size);
    return Curve{{per_byte(steps_of(p, a), a.size()), per_byte(steps_of(p, b), b.size())}};
}

// ---------------------------------------------------------------------------
// Leads and their rechecks.

struct Lead {
    std::size_t parser;
    Genome genome;
    Curve search;                   // steps a byte in the search
    double seconds = 0;             // when it was found
    std::uint64_t evaluations = 0;  // children evaluated by then
    std::vector<double> recheck;    // steps a byte at each size read in time
    bool timed_out = false;
    bool failed = false;  // the child ended before reading every size
    bool survived = false;
};

// Reads a lead at the recheck sizes in a child process, one at a time, while
// the search goes on.
class Rechecks {
public:
    Rechecks(std::vector<std::size_t> sizes, double seconds, double margin)
        : sizes_(std::move(sizes)), limit_(seconds), margin_(margin) {}

    void add(Lead* lead) { queue_.push_back(lead); }
    bool idle() const { return pid_ < 0 && queue_.empty(); }

    // Moves the current child on: reads what it wrote, ends it when its time
    // is up, starts the next lead when it is done.
    void poll() {
        if (pid_ > 0) {
            read_lines();
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                read_lines();
                finish(false, !WIFEXITED(status) || WEXITSTATUS(status) != 0);
            } else if (std::chrono::duration<double>(Clock::now() - started_).count() > limit_) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                read_lines();
                finish(true, false);
            }
        }
        if (pid_ < 0 && !queue_.empty()) start();
    }

    const std::vector<std::size_t>& sizes() const { return sizes_; }

private:
    void start() {
        current_ = queue_.front();
        queue_.pop_front();
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(2);
        }
        if (pid == 0) {
            // The child ends with the search, and on its own past its time:
            // a quadratic lead at 16 MB would run for hours.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(static_cast<unsigned>(limit_) + 10);
            close(fds[0]);
            const counted::Parser& p = parsers()[current_->parser];
            const counted::Family f = current_->genome.family();
            for (std::size_t size : sizes_) {
                const std::string text = f.text(size);
                char line[64];
                const int n = std::snprintf(line, sizeof line, "%.6f\n", per_byte(steps_of(p, text), text.size()));
                if (write(fds[1], line, static_cast<std::size_t>(n)) != n) _exit(1);
            }
            _exit(0);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        pid_ = pid;
        fd_ = fds[0];
        buffer_.clear();
        started_ = Clock::now();
    }

    void read_lines() {
        char chunk[256];
        for (;;) {
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        std::size_t nl;
        while ((nl = buffer_.find('\n')) != std::string::npos) {
            current_->recheck.push_back(std::strtod(buffer_.substr(0, nl).c_str(), nullptr));
            buffer_.erase(0, nl + 1);
        }
    }

    // A lead survives when the child ran out of time (or failed: no proof
    // of linear work either), or when its steps a byte grow by the margin
    // between two sizes.
    void finish(bool timed_out, bool failed) {
        close(fd_);
        pid_ = -1;
        Lead& lead = *current_;
        lead.timed_out = timed_out;
        lead.failed = failed;
        lead.survived = timed_out || failed;
        for (std::size_t i = 1; i < lead.recheck.size(); ++i) {
            if (lead.recheck[i] >= margin_ * lead.recheck[i - 1]) lead.survived = true;
        }
    }

    std::vector<std::size_t> sizes_;
    double limit_;
    double margin_;
    std::deque<Lead*> queue_;
    Lead* current_ = nullptr;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    Clock::time_point started_;
};

// ---------------------------------------------------------------------------
// The search.

struct Options {
    double seconds = 60;
    std::uint64_t evaluations = 0;  // stop after this many children instead
    std::uint64_t seed = 1;
    std::size_t size = 2048;
    double margin = 1.25;
    std::vector<std::size_t> recheck_sizes = {1'000'000, 4'000'000, 16'000'000};
    double recheck_seconds = 120;
    std::string seeds_file;
    std::vector<std::string> without;
    std::string out;
    std::string measure_file;
    std::size_t elite = 64;
};

struct Entry {
    Genome genome;
    double score;
    std::string key;
    std::string behaviour;
};

// Steps a byte at s and 4s, rounded: genomes that differ only in tokens that
// change nothing share it, and an elite keeps one of them.
std::string behaviour(const Curve& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f/%.2f", c.at[0], c.at[1]);
    return buf;
}

class Search {
public:
    explicit Search(const Options& o)
        : o_(o),
          breeder_(o.seed),
          rechecks_(o.recheck_sizes, o.recheck_seconds, o.margin),
          signatures_(parsers().size()) {
        for (auto& e : elites_) e.resize(parsers().size());
    }

    int run(std::vector<Genome> seeds) {
        start_ = Clock::now();
        // A seed that is a lead is no parent: its children would be leads
        // found again.
        for (Genome& g : seeds) {
            if (!evaluate(g)) seeds_.push_back(std::move(g));
            rechecks_.poll();
        }
        std::printf("%zu seeds in %.1f s, %zu of them parents\n", seeds.size(), elapsed(), seeds_.size());
        Clock::time_point next_report = Clock::now() + std::chrono::seconds(30);
        while (o_.evaluations != 0 ? evaluations_ < o_.evaluations : elapsed() < o_.seconds) {
            evaluate(breed());
            ++evaluations_;
            rechecks_.poll();
            if (Clock::now() >= next_report) {
                report_progress();
                next_report += std::chrono::seconds(30);
            }
        }
        const double searched = elapsed();
        while (!rechecks_.idle()) {
            rechecks_.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return finish(searched);
    }

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // A child of a seed, or of an elite of one parser (a tournament of
    // three): the elites of growth hold the shapes that grow a little, those
    // of work the shapes a parser works hardest on, and growth comes in one
    // step from a seed or from either as often as not. The other parent,
    // for splices, is any of them.
    Genome breed() {
        if (breeder_.chance(0.05)) return breeder_.random_genome();
        Genome parent = chosen(breeder_.chance(0.35));
        return breeder_.child(std::move(parent), chosen(breeder_.chance(0.5)));
    }

    Genome chosen(bool seed) {
        const std::vector<Entry>& pool = elites_[breeder_.below(2)][breeder_.below(parsers().size())];
        if ((seed || pool.empty()) && !seeds_.empty()) return breeder_.pick(seeds_);
        if (pool.empty()) return breeder_.random_genome();
        const Entry* best = &breeder_.pick(pool);
        for (int i = 0; i < 2; ++i) {
            const Entry& e = breeder_.pick(pool);
            if (e.score > best->score) best = &e;
        }
        return best->genome;
    }

    // Steps a byte of every parser at s and 4s, and at larger sizes while
    // they grow; a growth by the margin at every size is a lead. Returns
    // whether `g` is a lead (new or found again) of some parser.
    bool evaluate(const Genome& g) {
        bool grew = false;
        const counted::Family f = g.family();
        const std::string a = f.text(o_.size), b = f.text(4 * o_.size);
        const std::string key = g.key();
        for (std::size_t i = 0; i < parsers().size(); ++i) {
            const counted::Parser& p = parsers()[i];
            Curve c{{per_byte(steps_of(p, a), a.size()), per_byte(steps_of(p, b), b.size())}};
            // A lead found again is not measured further, nor bred from.
            if (c.growth(0) >= o_.margin && !signatures_[i].empty() && known(i, g)) {
                grew = true;
                continue;
            }
            extend(p, f, o_.size, kLook, c);
            if (is_lead(c, o_.size, o_.margin)) {
                grew = true;
                lead(i, g);
                continue;  // a lead breeds no more: the elites look for other growth
            }
            // Growth scores its least over the pairs of sizes measured, so
            // that a jump between two sizes counts for nothing.
            offer(elites_[kGrowth][i], Entry{g, c.least_growth(), key, behaviour(c)});
            offer(elites_[kWork][i], Entry{g, c.at[1], key, behaviour(c)});
        }
        return grew;
    }

    // Enters a genome into elites when it scores above the worst and behaves
    // unlike the others (of two that behave alike, the shorter stays).
    void offer(std::vector<Entry>& pool, Entry e) {
        for (Entry& x : pool) {
            if (x.key == e.key) return;
            if (x.behaviour == e.behaviour) {
                if (e.key.size() < x.key.size()) x = std::move(e);
                return;
            }
        }
        if (pool.size() < o_.elite) {
            pool.push_back(std::move(e));
            return;
        }
        auto worst = std::min_element(pool.begin(), pool.end(),
                                      [](const Entry& l, const Entry& r) { return l.score < r.score; });
        if (worst->score < e.score) *worst = std::move(e);
    }

    // The curve of parser `i` on `g`, when it is a lead's.
    std::optional<Curve> grows(std::size_t i, const Genome& g) {
        const counted::Family f = g.family();
        Curve c = curve_of(parsers()[i], f, o_.size);
        extend(parsers()[i], f, o_.size, o_.margin, c);
        if (!is_lead(c, o_.size, o_.margin)) return std::nullopt;
        return c;
    }

    // Drops the fill, then each token of each part in turn, while the growth
    // holds at the first pair of sizes, or, if what is left of that is no
    // lead, at the first two: what is left is what the growth needs. A
    // separator between two words stays, so that a lead reads as the
    // grammar's words.
    Genome pared(std::size_t i, const Genome& g) {
        for (std::size_t pairs : {std::size_t{1}, std::size_t{2}}) {
            Genome p = pared_by(i, g, pairs);
            if (grows(i, p)) return p;
        }
        return g;
    }

    Genome pared_by(std::size_t i, Genome g, std::size_t pairs) {
        const auto holds = [&](const Genome& c) {
            if (joined(c.unit).empty()) return false;
            const counted::Family f = c.family();
            Curve curve = curve_of(parsers()[i], f, o_.size);
            if (pairs > 1) extend(parsers()[i], f, o_.size, o_.margin, curve);
            return curve.at.size() > pairs && curve.least_growth() >= o_.margin;
        };
        if (!g.fill.empty()) {
            // Without the fill, what ends it may still be needed: it goes
            // after the tail.
            for (bool keep_end : {false, true}) {
                Genome c = g;
                if (keep_end) c.tail.insert(c.tail.end(), c.end.begin(), c.end.end());
                c.fill.clear();
                c.end.clear();
                if (holds(c)) {
                    g = std::move(c);
                    break;
                }
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            bool changed = false;
            for (Tokens Genome::*part : {&Genome::unit, &Genome::head, &Genome::tail, &Genome::end, &Genome::fill}) {
                for (std::size_t t = 0; t < (g.*part).size();) {
                    const Tokens& tokens = g.*part;
                    if (is_separator(tokens[t]) && t > 0 && t + 1 < tokens.size() && is_word(tokens[t - 1]) &&
                        is_word(tokens[t + 1])) {
                        ++t;
                        continue;
                    }
                    Genome c = g;
                    (c.*part).erase((c.*part).begin() + static_cast<std::ptrdiff_t>(t));
                    if (part == &Genome::fill && c.fill.empty()) c.end.clear();
                    if (holds(c)) {
                        g = std::move(c);
                        changed = true;
                    } else {
                        ++t;
                    }
                }
            }
            if (!changed) break;
        }
        return g;
    }

    // Whether a genome that grows is a lead of parser `i` found again.
    bool known(std::size_t i, const Genome& g) {
        const Signature f(g);
        for (const Signature& k : signatures_[i]) {
            if (k.covers(f)) {
                ++found_again_;
                return true;
            }
        }
        return false;
    }

    void lead(std::size_t i, const Genome& g) {
        const std::string raw = std::to_string(i) + '\x02' + g.key();
        if (!tried_.insert(raw).second) return;
        if (known(i, g)) return;
        const Genome p = pared(i, g);
        if (known(i, p)) return;
        signatures_[i].emplace_back(p);
        auto l = std::make_unique<Lead>();
        l->parser = i;
        l->genome = p;
        l->search = *grows(i, p);
        l->seconds = elapsed();
        l->evaluations = evaluations_;
        std::printf("lead %zu after %.1f s (%llu children): %s", leads_.size() + 1, l->seconds,
                    static_cast<unsigned long long>(l->evaluations), describe(*l).c_str());
        std::fflush(stdout);
        rechecks_.add(l.get());
        leads_.push_back(std::move(l));
    }

    std::string describe(const Lead& l) const {
        std::string out = std::string(parsers()[l.parser].name) + "\n  head " + quoted(joined(l.genome.head)) +
                          "\n  unit " + quoted(joined(l.genome.unit)) + "\n  tail " + quoted(joined(l.genome.tail));
        if (!l.genome.fill.empty()) {
            out += "\n  fill " + quoted(joined(l.genome.fill)) + "\n  end  " + quoted(joined(l.genome.end));
        }
        char buf[160];
        out += "\n  steps a byte:";
        for (std::size_t k = 0; k < l.search.at.size(); ++k) {
            std::snprintf(buf, sizeof buf, "%s %.1f at %zu KB", k == 0 ? "" : ",", l.search.at[k],
                          (o_.size << (2 * k)) >> 10);
            out += buf;
        }
        const auto& sizes = rechecks_.sizes();
        if (!l.recheck.empty() || l.timed_out || l.failed) {
            out += "; recheck:";
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                if (k < l.recheck.size()) {
                    std::snprintf(buf, sizeof buf, " %.1f at %g MB", l.recheck[k], static_cast<double>(sizes[k]) / 1e6);
                } else {
                    std::snprintf(buf, sizeof buf, " %s at %g MB", l.failed ? "failed" : "timeout",
                                  static_cast<double>(sizes[k]) / 1e6);
                }
                out += buf;
                if (k + 1 < sizes.size()) out += ',';
            }
        }
        return out + "\n";
    }

    void report_progress() {
        std::printf("%.0f s: %llu children (%.0f a second), %zu leads, %llu found again; most steps a byte at 4s:",
                    elapsed(), static_cast<unsigned long long>(evaluations_),
                    static_cast<double>(evaluations_) / std::max(elapsed(), 1e-9), leads_.size(),
                    static_cast<unsigned long long>(found_again_));
        for (std::size_t i = 0; i < parsers().size(); ++i) {
            double best = 0;
            for (const Entry& e : elites_[kWork][i]) best = std::max(best, e.score);
            std::printf(" %s %.1f", parsers()[i].name, best);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    int finish(double searched) {
        std::size_t survived = 0;
        std::string text;
        for (const auto& l : leads_) {
            if (!l->survived) continue;
            ++survived;
            char buf[96];
            std::snprintf(buf, sizeof buf, "lead %zu (after %.1f s, %llu children): ", survived, l->seconds,
                          static_cast<unsigned long long>(l->evaluations));
            text += buf + describe(*l);
        }
        std::printf(
            "searched %.1f s: %llu children (%.0f a second), seed %llu; %zu leads, %zu survived the "
            "recheck, %llu found again\n",
            searched, static_cast<unsigned long long>(evaluations_),
            static_cast<double>(evaluations_) / std::max(searched, 1e-9), static_cast<unsigned long long>(o_.seed),
            leads_.size(), survived, static_cast<unsigned long long>(found_again_));
        for (const auto& l : leads_) {
            if (!l->survived) std::printf("dropped at the recheck: %s", describe(*l).c_str());
        }
        std::printf("%s", text.c_str());
        if (!o_.out.empty()) {
            std::ofstream out(o_.out);
            out << text;
            std::printf("%zu surviving leads written to %s\n", survived, o_.out.c_str());
        }
        return survived == 0 ? 0 : 1;
    }

    Options o_;
    Breeder breeder_;
    Rechecks rechecks_;
    // Per parser, the genomes that grow most, and those it works hardest on.
    static constexpr std::size_t kGrowth = 0, kWork = 1;
    std::array<std::vector<std::vector<Entry>>, 2> elites_;
    std::vector<std::vector<Signature>> signatures_;  // per parser, the leads found
    std::set<std::string> tried_;                     // genomes already tried as leads
    std::vector<std::unique_ptr<Lead>> leads_;
    std::vector<Genome> seeds_;  // those that are no lead
    std::uint64_t evaluations_ = 0;
    std::uint64_t found_again_ = 0;
    Clock::time_point start_;
};

std::string unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

std::vector<Genome> read_seeds(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<Genome> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(unescaped(std::string_view(line).substr(from, tab - from)));
        fields.push_back(unescaped(std::string_view(line).substr(from)));
        if (fields.size() != 5 || fields[1].empty()) continue;
        out.push_back(Genome{tokens_of(fields[0]), tokens_of(fields[1]), tokens_of(fields[2]), tokens_of(fields[3]),
                             tokens_of(fields[4])});
    }
    return out;
}

std::vector<std::size_t> sizes_in_mb(const char* list) {
    std::vector<std::size_t> out;
    for (const char* p = list; *p != '\0';) {
        char* end = nullptr;
        out.push_back(static_cast<std::size_t>(std::strtod(p, &end) * 1e6));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p != '\0') break;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (!corvane::work::kCounted) {
        std::fprintf(stderr, "growth_search needs the counting build of the parsers\n");
        return 2;
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return 2;
        }
        ++i;
        if (a == "--seconds") {
            o.seconds = std::strtod(v, nullptr);
        } else if (a == "--evaluations") {
            o.evaluations = std::strtoull(v, nullptr, 10);
        } else if (a == "--seed") {
            o.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--seeds") {
            o.seeds_file = v;
        } else if (a == "--without-family") {
            o.without.emplace_back(v);
        } else if (a == "--size") {
            o.size = std::strtoull(v, nullptr, 10);
        } else if (a == "--margin") {
            o.margin = std::strtod(v, nullptr);
        } else if (a == "--recheck-mb") {
            o.recheck_sizes = sizes_in_mb(v);
        } else if (a == "--recheck-seconds") {
            o.recheck_seconds = std::strtod(v, nullptr);
        } else if (a == "--measure") {
            o.measure_file = v;
        } else if (a == "--out") {
            o.out = v;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    if (!o.measure_file.empty()) {
        for (const Genome& g : read_seeds(o.measure_file)) {
            std::printf("%s %s %s %s %s\n", quoted(joined(g.head)).c_str(), quoted(joined(g.unit)).c_str(),
                        quoted(joined(g.tail)).c_str(), quoted(joined(g.fill)).c_str(), quoted(joined(g.end)).c_str());
            for (const counted::Parser& p : parsers()) {
                Curve c = curve_of(p, g.family(), o.size);
                extend(p, g.family(), o.size, 0, c);
                std::printf("  %-12s", p.name);
                for (double v : c.at) std::printf(" %10.2f", v);
                std::printf("\n");
            }
        }
        return 0;
    }
    for (const std::string& name : o.without) {
        const auto& all = counted::families();
        if (std::none_of(all.begin(), all.end(), [&](const counted::Family& f) { return name == f.name; })) {
            std::fprintf(stderr, "no family of counted.hpp is named \"%s\"\n", name.c_str());
            return 2;
        }
    }
    std::vector<Genome> seeds;
    for (const counted::Family& f : counted::families()) {
        if (std::find(o.without.begin(), o.without.end(), f.name) != o.without.end()) continue;
        seeds.push_back(Genome{tokens_of(f.head), tokens_of(f.unit), tokens_of(f.tail), tokens_of(f.fill),
                               f.fill.empty() ? Tokens{} : tokens_of(f.end)});
    }
    if (!o.seeds_file.empty()) {
        std::vector<Genome> more = read_seeds(o.seeds_file);
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    char budget[64];
    if (o.evaluations != 0) {
        std::snprintf(budget, sizeof budget, "%llu children", static_cast<unsigned long long>(o.evaluations));
    } else {
        std::snprintf(budget, sizeof budget, "%g s", o.seconds);
    }
    std::printf("growth_search: seed %llu, %s, size %zu and 4x, margin %.2fx, %zu seeds\n",
                static_cast<unsigned long long>(o.seed), budget, o.size, o.margin, seeds.size());
    return Search(o).run(std::move(seeds));
}
