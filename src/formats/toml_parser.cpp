// TOML 1.0.0 parser: recursive descent over the bytes into the document
// model. A failure is a value that gathers, as it travels outward, the label
// of the innermost construct that failed, the expectations at the point of
// failure and the reason (a document or number-conversion error).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "corvane/unicode.hpp"
#include "formats/chars.hpp"
#include "formats/toml_document.hpp"
#include "formats/utf8.hpp"

namespace vantrel::toml {

// ---- the item tree --------------------------------------------------------

// Open-addressing index of a table's keys, built once a table grows past a
// few entries so that large tables stay linear to fill.
class KeyIndex {
public:
    std::vector<std::uint32_t> slots;  // 0 empty, else entry index + 1
    std::size_t used = 0;
};

Item::Item() {}
Item::Item(Kind k) : kind(k) {}
Item::Item(Item&&) noexcept = default;
Item& Item::operator=(Item&&) noexcept = default;

// Nested items are taken apart with an explicit work list: a deep document
// must not recurse through destructors.
Item::~Item() {
    bool nested = false;
    for (const Item& e : elements) nested = nested || !e.elements.empty() || !e.entries.empty();
    for (const Entry& e : entries) nested = nested || !e.value.elements.empty() || !e.value.entries.empty();
    if (!nested) return;
    std::vector<Item> work;
    auto take = [&work](Item& it) {
        for (Item& e : it.elements) work.push_back(std::move(e));
        for (Entry& e : it.entries) work.push_back(std::move(e.value));
        it.elements.clear();
        it.entries.clear();
    };
    take(*this);
    while (!work.empty()) {
        Item it = std::move(work.back());
        work.pop_back();
        take(it);
    }
}

std::vector<Entry>& Item::sorted_entries() {
    if (reordered) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.anchor < b.anchor; });
        reordered = false;
        index.reset();
    }
    return entries;
}

namespace {

using formats::append_utf8;

// ---- table lookup -----------------------------------------------------------

constexpr std::size_t index_threshold = 16;

std::size_t hash_key(std::string_view k) noexcept { return std::hash<std::string_view>{}(k); }

void index_insert(KeyIndex& ix, const std::vector<Entry>& entries, std::uint32_t i) {
    std::size_t mask = ix.slots.size() - 1;
    std::size_t h = hash_key(entries[i].key) & mask;
    while (ix.slots[h] != 0) h = (h + 1) & mask;
    ix.slots[h] = i + 1;
    ++ix.used;
}

void index_rebuild(Item& t) {
    if (!t.index) t.index = std::make_unique<KeyIndex>();
    std::size_t cap = 64;
    while (cap < t.entries.size() * 2 + 2) cap *= 2;
    t.index->slots.assign(cap, 0);
    t.index->used = 0;
    for (std::uint32_t i = 0; i < t.entries.size(); ++i) index_insert(*t.index, t.entries, i);
}

Entry* find_entry(Item& t, std::string_view key) {
    if (t.index) {
        const auto& slots = t.index->slots;
        std::size_t mask = slots.size() - 1;
        for (std::size_t h = hash_key(key) & mask; slots[h] != 0; h = (h + 1) & mask) {
            Entry& e = t.entries[slots[h] - 1];
            if (e.key == key) return &e;
        }
        return nullptr;
    }
    for (Entry& e : t.entries)
        if (e.key.size() == key.size() && e.key == key) return &e;
    return nullptr;
}

Entry& add_entry(Item& t, std::string_view key, Span key_span, std::size_t anchor, Item&& value) {
    Entry& added = t.entries.emplace_back();
    added.key.assign(key);
    added.key_span = key_span;
    added.anchor = anchor;
    added.value = std::move(value);
    auto i = static_cast<std::uint32_t>(t.entries.size() - 1);
    if (t.index) {
        if ((t.index->used + 1) * 2 > t.index->slots.size())
            index_rebuild(t);
        else
            index_insert(*t.index, t.entries, i);
    } else if (t.entries.size() > index_threshold) {
        index_rebuild(t);
    }
    return added;
}

const char* kind_name(const Item& v) {
    switch (v.kind) {
        case Kind::String: return "string";
        case Kind::Integer: return "integer";
        case Kind::Float: return "float";
        case Kind::Boolean: return "boolean";
        case Kind::Datetime: return "datetime";
        case Kind::Array:
        case Kind::ArrayOfTables: return "array";
        case Kind::InlineTable: return "inline table";
        case Kind::Table: return "table";
    }
    return "table";
}

// ---- characters ---------------------------------------------------------------

using formats::hex_value;
using formats::is_digit;

constexpr bool is_bare_key_char(int c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '_' || c == '-';
}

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

void write_expect(std::string& out, const Expect& e) {
    switch (e.form) {
        case Expect::Form::Char: {
            char c = e.ch;
            if (c == '\n') {
                out += "newline";
            } else if (c == '`') {
                out += "'`'";
            } else {
                out += '`';
                if (c == '\t') out += "\\t";
                else if (c == '\r') out += "\\r";
                else if (c == '\0') out += "\\0";
                else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[8];
                    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned char>(c), 16);
                    out += "\\u{";
                    out.append(buf, r.ptr);
                    out += '}';
                } else {
                    out += c;
                }
                out += '`';
            }
            break;
        }
        case Expect::Form::Literal:
            out += '`';
            out += e.text;
            out += '`';
            break;
        case Expect::Form::Description: out += e.text; break;
    }
}

std::string render_failure(const Failure& f) {
    std::string msg;
    auto line = [&msg]() -> std::string& {
        if (!msg.empty()) msg += '\n';
        return msg;
    };
    if (f.label) line() += std::string("invalid ") + f.label;
    if (!f.expected.empty()) {
        std::string& m = line();
        m += "expected ";
        for (std::size_t i = 0; i < f.expected.size(); ++i) {
            if (i) m += ", ";
            write_expect(m, f.expected[i]);
        }
    }
    if (!f.reason.empty()) line() += f.reason;
    return msg;
}

// ---- the parser -------------------------------------------------------------------

struct KeyPart {
    std::string text;
    Span span;
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    bool parse_document(Item& root);
    Failure failure;

private:
    std::string_view s_;
    std::size_t p_ = 0;
    std::size_t depth_ = 0;
    Item* root_ = nullptr;
    Item* current_ = nullptr;                // the table key-value lines go to
    std::vector<std::string> current_path_;  // its keys, for messages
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
    void append_basic_run(std::string& out) noexcept;
    std::size_t closing_quotes(char quote) const noexcept;
    bool skip_ws_comments_newlines();

    // Failure building (cold).
    [[gnu::cold, gnu::noinline]] bool fail(std::size_t at, const char* label,
                                           std::initializer_list<Expect> exp = {});
    [[gnu::cold, gnu::noinline]] bool fail_reason(std::size_t at, const char* label, std::string reason);
    [[gnu::cold, gnu::noinline]] bool pass_label(const char* label);
    [[gnu::cold, gnu::noinline]] bool fail_duplicate(std::size_t at, const char* label, std::string_view key,
                                                     const std::vector<std::string>* path);
    [[gnu::cold, gnu::noinline]] bool fail_extend(std::size_t at, const char* label, const Item& v,
                                                  const std::vector<KeyPart>& key);

    bool parse_line_end();
    bool parse_header();
    bool parse_key(std::vector<KeyPart>& key);
    bool parse_simple_key(KeyPart& part);
    bool parse_keyval(Item& table, bool in_inline);
    Item* insert_key(Item& table, bool in_inline, const std::vector<KeyPart>& key, std::size_t start);

    bool parse_value(Item& out);
    bool parse_basic_string(std::string& out, bool key);
    bool parse_literal_string(std::string& out, bool key);
    bool parse_ml_basic_string(std::string& out);
    bool parse_ml_literal_string(std::string& out);
    bool parse_escape(std::string& out);
    bool parse_array(Item& out);
    bool parse_inline_table(Item& out);
    bool parse_number_or_datetime(Item& out);
    bool parse_number(Item& out);
    bool scan_digits(const char* label);
    bool parse_prefixed_integer(Item& out, int base, const char* label);
    bool parse_datetime(Item& out);
    bool parse_time(std::string& text);
    bool consume_digits(int count, int& value) noexcept;
};

bool Parser::fail(std::size_t at, const char* label, std::initializer_list<Expect> exp) {
    failure.offset = at;
    failure.label = label;
    failure.expected.assign(exp.begin(), exp.end());
    return false;
}

bool Parser::fail_reason(std::size_t at, const char* label, std::string reason) {
    fail(at, label);
    failure.reason = std::move(reason);
    return false;
}

bool Parser::pass_label(const char* label) {
    if (!failure.label) failure.label = label;
    return false;
}

bool Parser::fail_duplicate(std::size_t at, const char* label, std::string_view key,
                            const std::vector<std::string>* path) {
    std::string r = "duplicate key `";
    r += key;
    r += '`';
    if (path) {
        if (path->empty()) {
            r += " in document root";
        } else {
            r += " in table `";
            for (std::size_t i = 0; i < path->size(); ++i) {
                if (i) r += '.';
                r += (*path)[i];
            }
            r += '`';
        }
    }
    return fail_reason(at, label, std::move(r));
}

bool Parser::fail_extend(std::size_t at, const char* label, const Item& v, const std::vector<KeyPart>& key) {
    std::string r = "dotted key `";
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i) r += '.';
        r += key[i].text;
    }
    r += "` attempted to extend non-table type (";
    r += kind_name(v);
    r += ')';
    return fail_reason(at, label, std::move(r));
}

// Length of the character at p_ when it may stand in a comment or a string
// as written (tab, printable ASCII, well-formed non-ASCII), else 0 (also at
// the end of the text).
std::size_t Parser::text_char_len() const noexcept {
    int c = peek();
    if (c == '\t' || (c >= 0x20 && c < 0x7F)) return 1;
    return c >= 0x80 ? corvane::decode_well_formed_utf8(s_.substr(p_)).length : 0;
}

// Appends the character at p_ to a string's text, or fails when it may not
// stand there.
bool Parser::consume_text_char(std::string& out, const char* label) {
    std::size_t n = text_char_len();
    if (n == 0) return fail(p_, label);
    out.append(s_.data() + p_, n);
    p_ += n;
    return true;
}

// Appends the run of characters at p_ that a basic string takes as they are,
// stopping at a quote, a backslash, and anything outside printable ASCII
// and tab.
void Parser::append_basic_run(std::string& out) noexcept {
    std::size_t b = p_;
    while (p_ < s_.size()) {
        unsigned char c = static_cast<unsigned char>(s_[p_]);
        if (c == '"' || c == '\\' || (c < 0x20 && c != '\t') || c >= 0x7F) break;
        ++p_;
    }
    out.append(s_.data() + b, p_ - b);
}

// At a quote inside a multi-line string: how many of the quotes starting at
// p_ belong to the text when they close it (up to two may come before the
// closing three), or npos when they do not close it.
std::size_t Parser::closing_quotes(char quote) const noexcept {
    std::size_t n = 0;
    while (peek(n) == static_cast<unsigned char>(quote)) ++n;
    return n < 3 ? std::string_view::npos : std::min<std::size_t>(n - 3, 2);
}

void Parser::skip_comment() noexcept {
    ++p_;  // '#'
    while (std::size_t n = text_char_len()) p_ += n;
}

// Between array values: white space, comments and newlines.
bool Parser::skip_ws_comments_newlines() {
    for (;;) {
        skip_ws();
        if (peek() == '#') {
            skip_comment();
            if (!at_end() && peek() != '\n' && !(peek() == '\r' && peek(1) == '\n'))
                return fail(p_, nullptr, {ch('\n')});
        }
        if (!consume_newline()) return true;
    }
}


// Keeps the nesting count of arrays and inline tables.
struct DepthGuard {
    std::size_t& d;
    explicit DepthGuard(std::size_t& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool Parser::parse_document(Item& root) {
    root = Item(Kind::Table);
    root.origin = TableOrigin::Root;
    root.span = Span{0, 0};
    root_ = &root;
    current_ = &root;
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    while (!at_end()) {
        skip_ws();
        int c = peek();
        if (c == '[') {
            if (!parse_header()) return false;
        } else if (c != '#' && c != '\n' && c != '\r' && c != -1) {
            if (!parse_keyval(*current_, false)) return false;
        }
        if (!parse_line_end()) return false;
    }
    return true;
}

bool Parser::parse_line_end() {
    skip_ws();
    if (peek() == '#') skip_comment();
    if (at_end() || consume_newline()) return true;
    return fail(p_, nullptr, {ch('\n'), ch('#')});
}

// "[" key "]" or "[[" key "]]": finds or creates the table that the
// following key-value lines fill.
bool Parser::parse_header() {
    const char* label = "table header";
    std::size_t start = p_;
    bool aot = peek(1) == '[';
    p_ += aot ? 2 : 1;
    skip_ws();
    std::vector<KeyPart>& key = keys_[0];
    if (!parse_key(key)) return false;
    skip_ws();
    if (aot ? !consume_word("]]") : !consume(']')) return fail(p_, nullptr, {ch('.'), lit(aot ? "]]" : "]")});
    Span span{start, p_};

    Item* t = root_;
    current_path_.clear();
    for (std::size_t i = 0; i + 1 < key.size(); ++i) {
        const KeyPart& part = key[i];
        Entry* e = find_entry(*t, part.text);
        if (!e) {
            Item sub(Kind::Table);
            sub.origin = TableOrigin::Implicit;
            e = &add_entry(*t, part.text, part.span, part.span.start, std::move(sub));
            t = &e->value;
        } else if (e->value.kind == Kind::Table) {
            t = &e->value;
        } else if (e->value.kind == Kind::ArrayOfTables) {
            t = &e->value.elements.back();
        } else {
            return fail_extend(start, label, e->value, key);
        }
        current_path_.push_back(part.text);
    }
    const KeyPart& last = key.back();
    Entry* e = find_entry(*t, last.text);
    if (!aot) {
        if (!e) {
            Item tab(Kind::Table);
            tab.origin = TableOrigin::Header;
            tab.span = span;
            e = &add_entry(*t, last.text, last.span, start, std::move(tab));
        } else if (e->value.kind == Kind::Table && e->value.origin == TableOrigin::Implicit) {
            // Defined now: it stands where its header stands.
            e->value.origin = TableOrigin::Header;
            e->value.span = span;
            e->anchor = start;
            if (e != &t->entries.back()) t->reordered = true;
        } else {
            return fail_duplicate(start, label, last.text, &current_path_);
        }
        current_ = &e->value;
    } else {
        Item tab(Kind::Table);
        tab.origin = TableOrigin::AotElement;
        tab.span = span;
        if (!e) {
            Item arr(Kind::ArrayOfTables);
            arr.span = span;
            arr.elements.push_back(std::move(tab));
            e = &add_entry(*t, last.text, last.span, start, std::move(arr));
        } else if (e->value.kind == Kind::ArrayOfTables) {
            e->value.elements.push_back(std::move(tab));
            e->value.span->end = span.end;
        } else {
            return fail_duplicate(start, label, last.text, &current_path_);
        }
        current_ = &e->value.elements.back();
    }
    current_path_.push_back(last.text);
    return true;
}

bool Parser::parse_key(std::vector<KeyPart>& key) {
    key.clear();
    for (;;) {
        key.emplace_back();
        if (!parse_simple_key(key.back())) return false;
        std::size_t save = p_;
        skip_ws();
        if (peek() != '.') {
            p_ = save;
            return true;
        }
        if (key.size() + 1 >= max_depth) return fail_reason(p_, "key", "recursion limit exceeded");
        ++p_;
        skip_ws();
    }
}

bool Parser::parse_simple_key(KeyPart& part) {
    part.span.start = p_;
    int c = peek();
    if (c == '"') {
        if (!parse_basic_string(part.text, true)) return pass_label("key");
    } else if (c == '\'') {
        if (!parse_literal_string(part.text, true)) return pass_label("key");
    } else if (is_bare_key_char(c)) {
        std::size_t b = p_;
        while (is_bare_key_char(peek())) ++p_;
        part.text.assign(s_.data() + b, p_ - b);
    } else {
        return fail(p_, "key");
    }
    part.span.end = p_;
    return true;
}

bool Parser::parse_keyval(Item& table, bool in_inline) {
    std::size_t start = p_;
    std::vector<KeyPart>& key = keys_[depth_];
    if (!parse_key(key)) return false;
    skip_ws();
    if (!consume('=')) return fail(p_, nullptr, {ch('.'), ch('=')});
    skip_ws();
    // The entry is made first and the value parsed into it: nothing else
    // enters this table while the value is read.
    Item* slot = insert_key(table, in_inline, key, start);
    return slot && parse_value(*slot);
}

// Finds or creates the tables of a dotted key and adds its last part.
Item* Parser::insert_key(Item& table, bool in_inline, const std::vector<KeyPart>& key, std::size_t start) {
    Item* t = &table;
    std::size_t pushed = 0;
    for (std::size_t i = 0; i + 1 < key.size(); ++i) {
        const KeyPart& part = key[i];
        Entry* e = find_entry(*t, part.text);
        if (!e) {
            Item sub(Kind::Table);
            sub.origin = TableOrigin::Dotted;
            e = &add_entry(*t, part.text, part.span, part.span.start, std::move(sub));
        } else if (e->value.kind == Kind::Table) {
            // A table that has a header of its own is closed to dotted keys;
            // one they pass through is defined by them, so no header may
            // define it later.
            if (e->value.origin == TableOrigin::Implicit) {
                e->value.origin = TableOrigin::Dotted;
            } else if (e->value.origin != TableOrigin::Dotted) {
                fail_duplicate(start, nullptr, part.text, in_inline ? nullptr : &current_path_);
                return nullptr;
            }
        } else {
            fail_extend(start, nullptr, e->value, key);
            return nullptr;
        }
        t = &e->value;
        if (!in_inline) {
            current_path_.push_back(part.text);
            ++pushed;
        }
    }
    const KeyPart& last = key.back();
    if (find_entry(*t, last.text)) {
        fail_duplicate(start, nullptr, last.text, in_inline ? nullptr : &current_path_);
        return nullptr;
    }
    current_path_.resize(current_path_.size() - pushed);
    return &add_entry(*t, last.text, last.span, last.span.start, Item(Kind::String)).value;
}

// ---- values -----------------------------------------------------------------------

bool Parser::parse_value(Item& out) {
    std::size_t start = p_;
    int c = peek();
    switch (c) {
        case '"':
            out.kind = Kind::String;
            if (peek(1) == '"' && peek(2) == '"') {
                if (!parse_ml_basic_string(out.text)) return false;
            } else if (!parse_basic_string(out.text, false)) {
                return false;
            }
            break;
        case '\'':
            out.kind = Kind::String;
            if (peek(1) == '\'' && peek(2) == '\'') {
                if (!parse_ml_literal_string(out.text)) return false;
            } else if (!parse_literal_string(out.text, false)) {
                return false;
            }
            break;
        case '[': return parse_array(out);
        case '{': return parse_inline_table(out);
        case 't':
        case 'f':
            if (consume_word(c == 't' ? "true" : "false") && !is_bare_key_char(peek())) {
                out.kind = Kind::Boolean;
                out.boolean = c == 't';
                break;
            }
            return fail(start, "string", {ch('"'), ch('\'')});
        case '_':
        case '.': return fail(start, nullptr, {desc("leading digit")});
        default:
            if (is_digit(c) || c == '+' || c == '-' || c == 'i' || c == 'n') return parse_number_or_datetime(out);
            return fail(start, "string", {ch('"'), ch('\'')});
    }
    out.span = Span{start, p_};
    return true;
}

bool Parser::parse_basic_string(std::string& out, bool /*key*/) {
    const char* label = "basic string";
    ++p_;
    for (;;) {
        append_basic_run(out);
        if (consume('"')) return true;
        if (peek() == '\\') {
            if (!parse_escape(out)) return pass_label(label);
            continue;
        }
        if (!consume_text_char(out, label)) return false;
    }
}

bool Parser::parse_escape(std::string& out) {
    ++p_;  // the backslash
    int c = peek();
    char simple = 0;
    switch (c) {
        case 'b': simple = '\b'; break;
        case 't': simple = '\t'; break;
        case 'n': simple = '\n'; break;
        case 'f': simple = '\f'; break;
        case 'r': simple = '\r'; break;
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case 'u':
        case 'U': {
            const std::size_t digits = c == 'u' ? 4 : 8;
            const char* label = c == 'u' ? "unicode 4-digit hex code" : "unicode 8-digit hex code";
            std::size_t d = p_ + 1;
            char32_t cp = 0;
            for (std::size_t k = 0; k < digits; ++k) {
                int h = d + k < s_.size() ? hex_value(static_cast<unsigned char>(s_[d + k])) : -1;
                if (h < 0) return fail(d + k, label);
                cp = cp * 16 + static_cast<char32_t>(h);
            }
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                return fail_reason(d, label, "value is out of range");
            append_utf8(out, cp);
            p_ = d + digits;
            return true;
        }
        default:
            return fail(p_, "escape sequence",
                        {ch('b'), ch('f'), ch('n'), ch('r'), ch('t'), ch('u'), ch('U'), ch('\\'), ch('"')});
    }
    out.push_back(simple);
    ++p_;
    return true;
}

bool Parser::parse_literal_string(std::string& out, bool /*key*/) {
    const char* label = "literal string";
    ++p_;
    std::size_t b = p_;
    while (peek() != '\'') {
        std::size_t n = text_char_len();
        if (n == 0) return fail(p_, label);
        p_ += n;
    }
    out.assign(s_.data() + b, p_ - b);
    ++p_;
    return true;
}

bool Parser::parse_ml_basic_string(std::string& out) {
    const char* label = "multiline basic string";
    p_ += 3;
    consume_newline();  // a newline right after the opening quotes is not part of the text
    for (;;) {
        append_basic_run(out);
        int c = peek();
        if (c == '"') {
            std::size_t extra = closing_quotes('"');
            if (extra == std::string_view::npos) {
                out.push_back('"');
                ++p_;
                continue;
            }
            out.append(extra, '"');
            p_ += 3 + extra;
            return true;
        }
        if (c == '\\') {
            // A backslash ending a line joins it with the next non-blank text.
            std::size_t q = p_ + 1;
            while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t')) ++q;
            if (q < s_.size() && (s_[q] == '\n' || (s_[q] == '\r' && q + 1 < s_.size() && s_[q + 1] == '\n'))) {
                p_ = q;
                for (;;) {
                    skip_ws();
                    if (!consume_newline()) break;
                }
                continue;
            }
            if (!parse_escape(out)) return pass_label(label);
            continue;
        }
        if (c == '\n') {
            out.push_back('\n');
            ++p_;
            continue;
        }
        if (c == '\r' && peek(1) == '\n') {
            out.append("\r\n");
            p_ += 2;
            continue;
        }
        if (!consume_text_char(out, label)) return false;
    }
}

bool Parser::parse_ml_literal_string(std::string& out) {
    const char* label = "multiline literal string";
    p_ += 3;
    consume_newline();
    std::size_t b = p_;
    for (;;) {
        int c = peek();
        if (c == '\'') {
            std::size_t extra = closing_quotes('\'');
            if (extra == std::string_view::npos) {
                ++p_;
                continue;
            }
            out.assign(s_.data() + b, p_ + extra - b);
            p_ += 3 + extra;
            return true;
        }
        std::size_t n = c == '\n' ? 1 : (c == '\r' && peek(1) == '\n') ? 2 : text_char_len();
        if (n == 0) return fail(p_, label);
        p_ += n;
    }
}

bool Parser::parse_array(Item& out) {
    const char* label = "array";
    std::size_t start = p_;
    DepthGuard guard(depth_);
    if (depth_ >= max_depth) return fail_reason(start, label, "recursion limit exceeded");
    ++p_;
    out.kind = Kind::Array;
    for (;;) {
        if (!skip_ws_comments_newlines()) return pass_label(label);
        if (consume(']')) break;
        if (at_end()) return fail(p_, label, {ch(']')});
        out.elements.emplace_back();
        if (!parse_value(out.elements.back())) return pass_label(label);
        if (!skip_ws_comments_newlines()) return pass_label(label);
        if (consume(',')) continue;
        if (consume(']')) break;
        return fail(p_, label, {ch(']')});
    }
    out.span = Span{start, p_};
    return true;
}

bool Parser::parse_inline_table(Item& out) {
    const char* label = "inline table";
    std::size_t start = p_;
    DepthGuard guard(depth_);
    if (depth_ >= max_depth) return fail_reason(start, label, "recursion limit exceeded");
    ++p_;
    out.kind = Kind::InlineTable;
    skip_ws();
    if (!consume('}')) {
        for (;;) {
            if (at_end()) return fail(p_, label, {ch('}')});
            if (!parse_keyval(out, true)) return pass_label(label);
            skip_ws();
            if (consume(',')) {
                skip_ws();
                continue;
            }
            if (consume('}')) break;
            return fail(p_, label, {ch('}')});
        }
    }
    out.span = Span{start, p_};
    return true;
}

// ---- numbers and dates ---------------------------------------------------------------

bool Parser::parse_number_or_datetime(Item& out) {
    if (is_digit(peek()) && is_digit(peek(1))) {
        if ((is_digit(peek(2)) && is_digit(peek(3)) && peek(4) == '-') || peek(2) == ':') return parse_datetime(out);
    }
    return parse_number(out);
}

// DIGIT *( DIGIT / "_" DIGIT ), the first digit already seen.
bool Parser::scan_digits(const char* label) {
    ++p_;
    for (;;) {
        int c = peek();
        if (is_digit(c)) {
            ++p_;
        } else if (c == '_') {
            ++p_;
            if (!is_digit(peek())) return fail(p_, label, {desc("digit")});
            ++p_;
        } else {
            return true;
        }
    }
}

bool Parser::parse_number(Item& out) {
    std::size_t start = p_;
    bool sign = false, neg = false;
    if (peek() == '+' || peek() == '-') {
        sign = true;
        neg = peek() == '-';
        ++p_;
    }
    int c = peek();
    if (c == 'i' || c == 'n') {
        bool inf = c == 'i';
        if (!consume_word(inf ? "inf" : "nan") || is_bare_key_char(peek()))
            return fail(start, "string", {ch('"'), ch('\'')});
        out.kind = Kind::Float;
        out.number = inf ? (neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity())
                         : std::numeric_limits<double>::quiet_NaN();
        out.span = Span{start, p_};
        return true;
    }
    if (!sign && c == '0') {
        int base = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : peek(1) == 'b' ? 2 : 0;
        if (base == 16) return parse_prefixed_integer(out, 16, "hexadecimal integer");
        if (base == 8) return parse_prefixed_integer(out, 8, "octal integer");
        if (base == 2) return parse_prefixed_integer(out, 2, "binary integer");
    }
    if (c == '_' || c == '.') return fail(p_, nullptr, {desc("leading digit")});
    if (!is_digit(c)) return fail(p_, "integer", {desc("digit")});
    std::size_t digits = p_;
    if (c == '0') {
        ++p_;
        if (is_digit(peek()) || peek() == '_') return fail(p_, "integer");  // no leading zeros
    } else if (!scan_digits("integer")) {
        return false;
    }
    std::size_t int_end = p_;
    bool is_float = false;
    const char* flabel = "floating-point number";
    if (peek() == '.') {
        is_float = true;
        ++p_;
        if (!is_digit(peek())) return fail(p_, flabel, {desc("digit")});
        if (!scan_digits(flabel)) return false;
    }
    std::size_t exp_at = 0;
    if (peek() == 'e' || peek() == 'E') {
        is_float = true;
        exp_at = p_;
        ++p_;
        if (peek() == '+' || peek() == '-') ++p_;
        if (!is_digit(peek())) return fail(p_, flabel, {desc("digit")});
        if (!scan_digits(flabel)) return false;
    }
    out.span = Span{start, p_};

    if (!is_float) {
        std::uint64_t v = 0;
        for (std::size_t i = digits; i < int_end; ++i) {
            char d = s_[i];
            if (d == '_') continue;
            auto dv = static_cast<std::uint64_t>(d - '0');
            if (v > (std::numeric_limits<std::uint64_t>::max() - dv) / 10) {
                v = std::numeric_limits<std::uint64_t>::max();
                break;
            }
            v = v * 10 + dv;
        }
        constexpr std::uint64_t max_pos = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!neg && v > max_pos) return fail_reason(start, "integer", "number too large to fit in target type");
        if (neg && v > max_pos + 1) return fail_reason(start, "integer", "number too small to fit in target type");
        out.kind = Kind::Integer;
        out.integer = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
        return true;
    }

    std::string buf;
    buf.reserve(p_ - digits);
    for (std::size_t i = digits; i < p_; ++i)
        if (s_[i] != '_') buf.push_back(s_[i]);
    double d = 0;
    auto r = std::from_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the decimal magnitude tells
        // which. Too small rounds to zero; too large has no value a double
        // can hold (only the words inf and nan stand for the infinities).
        long long mag = 0;
        std::size_t i = 0;
        while (i < buf.size() && buf[i] == '0') ++i;
        std::size_t int_digits = 0;
        while (i < buf.size() && is_digit(buf[i])) ++i, ++int_digits;
        if (int_digits == 0 && i < buf.size() && buf[i] == '.') {
            ++i;
            long long zeros = 0;
            while (i < buf.size() && buf[i] == '0') ++i, ++zeros;
            mag = -zeros;
        } else {
            mag = static_cast<long long>(int_digits);
        }
        if (exp_at) {
            std::size_t e = buf.find_first_of("eE") + 1;
            bool eneg = buf[e] == '-';
            if (buf[e] == '+' || buf[e] == '-') ++e;
            long long ev = 0;
            for (; e < buf.size(); ++e) ev = std::min<long long>(ev * 10 + (buf[e] - '0'), 1'000'000'000'000LL);
            mag += eneg ? -ev : ev;
        }
        if (mag > 0) return fail_reason(start, flabel, "value is out of range");
        d = 0.0;
    }
    out.kind = Kind::Float;
    out.number = neg ? -d : d;
    return true;
}

bool Parser::parse_prefixed_integer(Item& out, int base, const char* label) {
    std::size_t start = p_;
    p_ += 2;
    auto digit = [base](int c) -> int {
        int v = hex_value(c);
        return v < base ? v : -1;
    };
    if (digit(peek()) < 0) return fail(p_, label, {desc("digit")});
    std::uint64_t v = 0;
    bool overflow = false;
    for (;;) {
        int dv = digit(peek());
        if (dv >= 0) {
            if (v > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(dv)) / static_cast<std::uint64_t>(base))
                overflow = true;
            else
                v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(dv);
            ++p_;
        } else if (peek() == '_') {
            ++p_;
            if (digit(peek()) < 0) return fail(p_, label, {desc("digit")});
        } else {
            break;
        }
    }
    if (overflow || v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return fail_reason(start, label, "number too large to fit in target type");
    out.kind = Kind::Integer;
    out.integer = static_cast<std::int64_t>(v);
    out.span = Span{start, p_};
    return true;
}

bool Parser::consume_digits(int count, int& value) noexcept {
    value = 0;
    for (int k = 0; k < count; ++k) {
        int c = peek();
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
        ++p_;
    }
    return true;
}

// HH:MM:SS[.fraction], appended to `text` as written.
bool Parser::parse_time(std::string& text) {
    const char* label = "time";
    std::size_t start = p_;
    int h, m, sec;
    if (!consume_digits(2, h) || !consume(':') || !consume_digits(2, m) || !consume(':') || !consume_digits(2, sec))
        return fail(p_, label);
    if (peek() == '.') {
        ++p_;
        if (!is_digit(peek())) return fail(p_, label);
        while (is_digit(peek())) ++p_;
    }
    if (h > 23 || m > 59 || sec > 60) return fail_reason(start, label, "value is out of range");
    text.append(s_.data() + start, p_ - start);
    return true;
}

bool Parser::parse_datetime(Item& out) {
    const char* label = "date-time";
    std::size_t start = p_;
    out.kind = Kind::Datetime;
    std::string& text = out.text;
    if (peek(2) == ':') {
        if (!parse_time(text)) return pass_label(label);
        out.datetime_kind = DatetimeKind::LocalTime;
        out.span = Span{start, p_};
        return true;
    }
    int y, mo, d;
    if (!consume_digits(4, y) || !consume('-') || !consume_digits(2, mo) || !consume('-') || !consume_digits(2, d))
        return fail(p_, label);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return fail_reason(start, label, "value is out of range");
    text.assign(s_.data() + start, p_ - start);
    int c = peek();
    bool has_time = c == 'T' || c == 't' || (c == ' ' && is_digit(peek(1)) && is_digit(peek(2)) && peek(3) == ':');
    if (!has_time) {
        out.datetime_kind = DatetimeKind::LocalDate;
        out.span = Span{start, p_};
        return true;
    }
    ++p_;
    text.push_back('T');
    if (!parse_time(text)) return pass_label(label);
    c = peek();
    if (c == 'Z' || c == 'z') {
        ++p_;
        text.push_back('Z');
        out.datetime_kind = DatetimeKind::OffsetDateTime;
    } else if (c == '+' || c == '-') {
        const char* olabel = "time offset";
        std::size_t os = p_;
        ++p_;
        int oh, om;
        if (!consume_digits(2, oh) || !consume(':') || !consume_digits(2, om)) return fail(p_, olabel);
        if (oh > 23 || om > 59) return fail_reason(os, olabel, "value is out of range");
        text.append(s_.data() + os, p_ - os);
        out.datetime_kind = DatetimeKind::OffsetDateTime;
    } else {
        out.datetime_kind = DatetimeKind::LocalDateTime;
    }
    out.span = Span{start, p_};
    return true;
}

}  // namespace

ParseOutcome parse_toml(std::string_view text) {
    ParseOutcome out;
    Parser parser(text);
    if (!parser.parse_document(out.root)) out.error = ParseError{parser.failure.offset, render_failure(parser.failure)};
    return out;
}

}  // namespace vantrel::toml
