// TOML 1.0.0 parser: recursive descent over the bytes into the document
// model. A failure is a value that gathers, as it travels outward, the label
// of the innermost construct that failed, the expectations at the point of
// failure and the reason (a document or number-conversion error). This file
// holds the item tree and the document's lines: headers, keys and the tables
// they make; values are read in toml_values.cpp and toml_numbers.cpp.
#include <charconv>
#include <utility>

#include "corvane/unique_keys.hpp"
#include "formats/toml_parser.hpp"

namespace vantrel::toml {

// ---- the item tree --------------------------------------------------------

NodeList<Entry>& Item::sorted_entries() noexcept {
    // Entries are sorted by anchor, their defining position in the text, but only when a header
    // has moved one out of place; the flag keeps later calls from sorting again.
    if (reordered) {
        entries.sort([](const Entry& a, const Entry& b) { return a.anchor < b.anchor; });
        reordered = false;
    }
    return entries;
}

namespace detail {
namespace {

// ---- table lookup -----------------------------------------------------------

constexpr std::size_t index_threshold = 16;

// Seeded: the keys are the input's, and may be made to collide under a hash
// known in advance.
std::size_t hash_key(std::string_view k) noexcept {
    // One hasher, made once, serves every table, so a key always hashes the same way when it is
    // inserted and when it is looked up.
    static const corvane::detail::SeededKeyHash hash;
    return hash(k);
}

void index_insert(KeyIndex& ix, Entry& e) noexcept {
    // Capacity is always a power of two, so masking stands in for a modulo; collisions probe the
    // following slots.
    std::size_t mask = ix.capacity - 1;
    std::size_t h = hash_key(e.key) & mask;
    while (ix.slots[h] != nullptr) h = (h + 1) & mask;
    ix.slots[h] = &e;
    ++ix.used;
}

void index_rebuild(Arena& arena, Item& t) {
    if (!t.index) t.index = &arena.make<KeyIndex>();
    // The capacity starts at 64 and doubles past twice the entries plus two: 17 entries need 36,
    // giving 64; 40 entries need 82, giving 128.
    std::size_t cap = 64;
    while (cap < t.entries.size() * 2 + 2) cap *= 2;
    // The old slot array stays in the arena unused; every entry is inserted again from the entries
    // list.
    t.index->slots = arena.make_array<Entry*>(cap);
    t.index->capacity = cap;
    t.index->used = 0;
    for (Entry& e : t.entries) index_insert(*t.index, e);
}

Entry* find_entry(Item& t, std::string_view key) {
    if (t.index) {
        const KeyIndex& ix = *t.index;
        std::size_t mask = ix.capacity - 1;
        // Probing stops at the first empty slot; no entry is ever taken out, so the probe chains
        // stay whole.
        for (std::size_t h = hash_key(key) & mask; ix.slots[h] != nullptr; h = (h + 1) & mask)
            if (ix.slots[h]->key == key) return ix.slots[h];
        return nullptr;
    }
    // Small tables are searched linearly, with the size compared first to skip most byte
    // comparisons.
    for (Entry& e : t.entries)
        if (e.key.size() == key.size() && e.key == key) return &e;
    return nullptr;
}

Entry& add_entry(Arena& arena, Item& t, std::string_view key, Span key_span, std::size_t anchor, Kind kind) {
    Entry& added = arena.make<Entry>();
    added.key = key;
    added.key_span = key_span;
    added.anchor = anchor;
    added.value.kind = kind;
    // The entry is pushed before any rebuild, so a rebuild also indexes the entry just added.
    t.entries.push_back(added);
    if (t.index) {
        // With a capacity of 64 and 32 slots used, adding one more gives (33)·2 = 66 > 64, so the
        // index is rebuilt at 128 rather than filled past half.
        if ((t.index->used + 1) * 2 > t.index->capacity)
            index_rebuild(arena, t);
        else
            index_insert(*t.index, added);
    } else if (t.entries.size() > index_threshold) {
        index_rebuild(arena, t);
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
        // Arrays of tables are reported as "array", the same as inline arrays.
        case Kind::ArrayOfTables: return "array";
        case Kind::InlineTable: return "inline table";
        case Kind::Table: return "table";
    }
    // Reached only for a value outside the listed kinds.
    return "table";
}

// ---- rendering the failure ---------------------------------------------------------

void write_expect(std::string& out, const Expect& e) {
    switch (e.form) {
        case Expect::Form::Char: {
            char c = e.ch;
            // A backtick is shown in single quotes because backticks enclose the other characters;
            // a line feed is written as a word.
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
                    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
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
    // Adds a line feed before each part but the first, so the message is "invalid <label>",
    // "expected …" and the reason, each on its own line and each only if present.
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

}  // namespace

bool Parser::fail(std::size_t at, const char* label, std::initializer_list<Expect> exp) {
    // Each fail overwrites the whole failure, so the latest call decides where the error points.
    failure.offset = at;
    failure.label = label;
    failure.expected.assign(exp.begin(), exp.end());
    return false;
}

bool Parser::fail_reason(std::size_t at, const char* label, std::string reason) {
    // No expectations are given here, so the reason stands alone apart from the label.
    fail(at, label);
    failure.reason = std::move(reason);
    return false;
}

bool Parser::pass_label(const char* label) {
    // The innermost construct that names itself wins: outer callers add their label only when none
    // is set yet.
    if (!failure.label) failure.label = label;
    return false;
}

bool Parser::fail_duplicate(std::size_t at, const char* label, std::string_view key,
                            const std::vector<std::string_view>* path) {
    std::string r = "duplicate key `";
    r += key;
    r += '`';
    // A null path leaves the location out, as inline tables do; an empty one means the root, and
    // otherwise the message reads like "duplicate key `b` in table `x.y`".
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
    // For example "dotted key `a.b` attempted to extend non-table type (integer)".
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

// ---- the document -----------------------------------------------------------------

bool Parser::parse_document(Item& root) {
    root = Item(Kind::Table);
    // The root, and the table that key-value lines go to, are reset for each document.
    root.origin = TableOrigin::Root;
    root.span = Span{0, 0};
    root_ = &root;
    current_ = &root;
    // A UTF-8 byte-order mark at the very start is passed over.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    while (!at_end()) {
        skip_ws();
        int c = peek();
        if (c == '[') {
            if (!parse_header()) return false;
        } else if (c != '#' && c != '\n' && c != '\r' && c != -1) {
            if (!parse_keyval(*current_, false)) return false;
        }
        // Every line, header or key-value included, must end with optional spaces and a comment,
        // then a newline or the end of input.
        if (!parse_line_end()) return false;
    }
    return true;
}

bool Parser::parse_line_end() {
    skip_ws();
    if (peek() == '#') skip_comment();
    // A carriage return alone is no newline, so it fails here.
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
    // "]]" must be written without a space between, so "[[a] ]" is rejected.
    if (aot ? !consume_word("]]") : !consume(']')) return fail(p_, nullptr, {ch('.'), lit(aot ? "]]" : "]")});
    Span span{start, p_};

    Item* t = root_;
    current_path_.clear();
    // Every part but the last is walked. Missing tables are made as implicit, so "[a.b.c]" alone
    // creates a and b; a header may later define them.
    for (std::size_t i = 0; i + 1 < key.size(); ++i) {
        const KeyPart& part = key[i];
        Entry* e = find_entry(*t, part.text);
        if (!e) {
            e = &add_entry(arena_, *t, part.text, part.span, part.span.start, Kind::Table);
            e->value.origin = TableOrigin::Implicit;
            t = &e->value;
        } else if (e->value.kind == Kind::Table) {
            t = &e->value;
        } else if (e->value.kind == Kind::ArrayOfTables) {
            // A key that names an array of tables leads into its latest element, so "[a.b]" after
            // "[[a]]" goes into the last [[a]].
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
            e = &add_entry(arena_, *t, last.text, last.span, start, Kind::Table);
            e->value.origin = TableOrigin::Header;
            e->value.span = span;
        } else if (e->value.kind == Kind::Table && e->value.origin == TableOrigin::Implicit) {
            // Defined now: it stands where its header stands.
            e->value.origin = TableOrigin::Header;
            e->value.span = span;
            e->anchor = start;
            // When the table now defined is not the last entry, the flag lets sorted_entries move
            // it to the place of its header.
            if (e != &t->entries.back()) t->reordered = true;
        } else {
            return fail_duplicate(start, label, last.text, &current_path_);
        }
        current_ = &e->value;
    } else {
        if (!e) {
            e = &add_entry(arena_, *t, last.text, last.span, start, Kind::ArrayOfTables);
            e->value.span = span;
        } else if (e->value.kind == Kind::ArrayOfTables) {
            // A repeated [[a]] widens the array's span to its newest header and adds one more
            // element below.
            e->value.span->end = span.end;
        } else {
            return fail_duplicate(start, label, last.text, &current_path_);
        }
        Item& tab = arena_.make<Item>();
        tab.kind = Kind::Table;
        tab.origin = TableOrigin::AotElement;
        tab.span = span;
        e->value.elements.push_back(tab);
        current_ = &tab;
    }
    // The path gets the last key too, so duplicates found under this header name the full table.
    current_path_.push_back(last.text);
    return true;
}

bool Parser::parse_key(std::vector<KeyPart>& key) {
    key.clear();
    for (;;) {
        key.emplace_back();
        if (!parse_simple_key(key.back())) return false;
        // Spaces before a dot belong to the key, but without a dot p_ goes back, so the caller's
        // own skip_ws meets the spaces.
        std::size_t save = p_;
        skip_ws();
        if (peek() != '.') {
            p_ = save;
            return true;
        }
        // A dotted key may have at most max_depth - 1 parts.
        if (key.size() + 1 >= max_depth) return fail_reason(p_, "key", "recursion limit exceeded");
        ++p_;
        skip_ws();
    }
}

bool Parser::parse_simple_key(KeyPart& part) {
    part.span.start = p_;
    int c = peek();
    if (c == '"') {
        if (!parse_basic_string(part.text)) return pass_label("key");
    } else if (c == '\'') {
        if (!parse_literal_string(part.text)) return pass_label("key");
    } else if (is_bare_key_char(c)) {
        // A bare key is a view into the source; quoted keys come back decoded from the string
        // readers.
        std::size_t b = p_;
        while (is_bare_key_char(peek())) ++p_;
        part.text = s_.substr(b, p_ - b);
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
    // The message lists '.' as well, since the key could still have gone on.
    if (!consume('=')) return fail(p_, nullptr, {ch('.'), ch('=')});
    skip_ws();
    // The entry is made first and the value parsed into it: nothing else
    // enters this table while the value is read.
    Item* slot = insert_key(table, in_inline, key, start);
    // insert_key has already set the failure when it returns null.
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
            e = &add_entry(arena_, *t, part.text, part.span, part.span.start, Kind::Table);
            // Tables passed through by a dotted key are marked Dotted, which makes them closed to
            // a later header.
            e->value.origin = TableOrigin::Dotted;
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
        // Only top-level keys extend the message path; inside an inline table no path is given,
        // and `pushed` counts what to pop off again.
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
    // The path goes back to the header's table; on failure it is left as it was, since parsing
    // stops.
    current_path_.resize(current_path_.size() - pushed);
    // The entry gets a kind for now; parse_value fills the item in that slot.
    return &add_entry(arena_, *t, last.text, last.span, last.span.start, Kind::String).value;
}

}  // namespace detail

ParseOutcome parse_toml(std::string_view text) {
    ParseOutcome out;
    // Items and decoded texts are made in the outcome's arena, so the root stays valid as long as
    // the outcome lives.
    detail::Parser parser(text, out.arena);
    if (!parser.parse_document(out.root))
        out.error = ParseError{parser.failure.offset, detail::render_failure(parser.failure)};
    return out;
}

}  // namespace vantrel::toml
