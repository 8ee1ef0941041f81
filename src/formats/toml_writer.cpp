// TOML documents for every record type. At table level a nested record (or
// the data-group records map) becomes a [table] and a non-empty list of
// records an [[array of tables]]; everything else is a "key = value" line.
// A table's value lines come before the sections of its sub-tables, which
// follow depth first in key order. Arrays of two or more elements are split
// over lines, four spaces before each element.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"
#include "formats/toml_bare_key.hpp"

namespace vantrel::formats {
namespace {

// Values that can become a table or array of tables (a section of its own)
// rather than a value line; a list of records does so when it has elements.
template <class T>
inline constexpr bool can_be_section = schema::Record<T> || kinds::is_text_map<T> || kinds::is_record_list<T>;

template <class T>
bool is_section(const T& v) {
    if constexpr (kinds::is_record_list<T>)
        return !v.empty();
    else
        return can_be_section<T>;
}

// A key is quoted unless the parser reads it bare.
using toml::is_bare_key;

// The controls a literal string cannot hold (all but tab and line feed).
constexpr kinds::ByteSet kBadControl = [] {
    kinds::ByteSet t = kinds::byte_set("\x7f", true);
    t['\t'] = t['\n'] = false;
    return t;
}();

// The bytes a basic string escapes; a multi-line one keeps its line feeds.
constexpr kinds::ByteSet kBasicEscape = kinds::byte_set("\x7f\"\\", true);
constexpr kinds::ByteSet kMultilineEscape = [] {
    kinds::ByteSet t = kBasicEscape;
    t['\n'] = false;
    return t;
}();
static_assert(kinds::scan_covers(kBasicEscape) && kinds::scan_covers(kMultilineEscape));

// Schema keys are written bare, in value lines and in table paths.
template <schema::Record R>
constexpr bool keys_are_bare() {
    bool bare = true;
    schema::for_each_field<R>([&](const auto& fd) { bare = bare && is_bare_key(fd.key); });
    return bare;
}
#define VANTREL_KEYS_ARE_BARE(R) static_assert(keys_are_bare<R>());
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_KEYS_ARE_BARE)
VANTREL_KEYS_ARE_BARE(Persistence)
#undef VANTREL_KEYS_ARE_BARE

class TomlWriter {
public:
    explicit TomlWriter(TextBuffer& out) : out_(out) {}

    template <schema::Record R>
    void document(const R& rec) {
        table(rec, false);
    }

private:
    // One table: its header (none for the root), its value lines, then the
    // sections of its sub-tables.
    template <schema::Record R>
    void table(const R& rec, bool array_element) {
        bool has_entries = false, has_values = false;
        schema::for_each_written(rec, [&](std::string_view, const auto& v) {
            has_entries = true;
            if (!is_section(v)) has_values = true;
        });
        // A table whose entries are all sections needs no header of its own.
        if (path_.empty()) {
            if (has_values) first_table_ = false;
        } else if (!has_entries || has_values) {
            header(array_element);
        }
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (!schema::Record<T> && !kinds::is_text_map<T>) {
                if (is_section(v)) return;
                out_.put_ascii(key);  // schema keys are bare
                out_.put_ascii(" = ");
                value(v);
                out_.put('\n');
            }
        });
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (can_be_section<T>) {
                if (is_section(v)) section(key, v);
            }
        });
    }

    void header(bool array_element) {
        if (!first_table_) out_.put('\n');
        first_table_ = false;
        out_.put_ascii(array_element ? "[[" : "[");
        out_.put_ascii(path_);  // schema keys
        out_.put_ascii(array_element ? "]]\n" : "]\n");
    }

    template <class T>
    void section(std::string_view key, const T& v) {
        const std::size_t mark = path_.size();
        if (!path_.empty()) path_.push_back('.');
        path_.append(key);  // schema keys are bare
        if constexpr (schema::Record<T>) {
            table(v, false);
        } else if constexpr (kinds::is_record_list<T>) {
            for (const auto& element : v) table(element, true);
        } else {
            static_assert(kinds::is_text_map<T>);
            header(false);  // also for an empty map: an empty table is written
            for (const auto& [k, text] : v) {
                this->key(k);
                out_.put_ascii(" = ");
                string(text);
                out_.put('\n');
            }
        }
        path_.resize(mark);
    }

    // ---- values

    void value(const Text& s) { string(s); }
    void value(std::uint16_t n) {
        out_.reserve(5);
        out_.commit(out_.cursor() + kinds::u16_digits(n, out_.cursor()));
    }
    void value(bool b) { out_.put_ascii(b ? "true" : "false"); }

    template <class T>
    void value(const std::vector<T>& xs) {
        if constexpr (schema::Record<T>) {
            // A list of records is a value only when empty: any element
            // makes it an array of tables.
            out_.put_ascii("[]");
        } else {
            array(xs.size(), [&](std::size_t i) { value(xs[i]); });
        }
    }

    void value(const Policy& p) {
        array(2, [&](std::size_t i) {
            if (i == 0)
                string(p.first);
            else
                value(p.second);
        });
    }

    // "[a]" for one element, "[\n    a,\n    b,\n]" for two or more; inner
    // arrays use the same four spaces, not a deeper indentation.
    template <class F>
    void array(std::size_t n, F&& element) {
        out_.put('[');
        const bool split = n >= 2;
        for (std::size_t i = 0; i < n; ++i) {
            if (split) out_.put_ascii("\n    ");
            element(i);
            if (split) out_.put(',');
        }
        if (split) out_.put('\n');
        out_.put(']');
    }

    void key(std::string_view k) {
        if (is_bare_key(k))
            out_.put_ascii(k);
        else
            basic(k, false);
    }

    // ---- strings

    void string(std::string_view s) {
        // The usual text has no byte to escape, and so no backslash either:
        // a basic string as it stands.
        unsigned high = 0;
        if (find_escape_candidate(s.data(), s.size(), high) == s.size()) {
            out_.reserve(s.size() + 2);
            char* d = out_.cursor();
            *d++ = '"';
            std::memcpy(d, s.data(), s.size());
            d += s.size();
            *d++ = '"';
            out_.commit(d);
            out_.note_bytes(high);
            return;
        }
        bool newline = false, backslash = false, bad_control = false, apostrophe = false, three = false;
        int run = 0;
        for (char ch : s) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (c == '\'') {
                apostrophe = true;
                if (++run >= 3) three = true;
                continue;
            }
            run = 0;
            if (c == '\n') newline = true;
            if (c == '\\') backslash = true;
            if (kBadControl[c]) bad_control = true;
        }
        const bool literal = backslash && !bad_control && !three && !(s.size() && s.back() == '\'');
        if (literal) {
            const char* q = newline ? "'''\n" : apostrophe ? "'''" : "'";
            out_.put_ascii(q);
            out_.put_text(s);
            out_.put_ascii(newline || apostrophe ? "'''" : "'");
        } else {
            basic(s, newline);
        }
    }

    // A basic string; a multi-line one keeps its line feeds as they are.
    void basic(std::string_view s, bool multiline) {
        out_.put_ascii(multiline ? "\"\"\"\n" : "\"");
        kinds::write_escaped(out_, s, multiline ? kMultilineEscape : kBasicEscape, "0123456789ABCDEF");
        out_.put_ascii(multiline ? "\"\"\"" : "\"");
    }

    TextBuffer& out_;
    std::string path_;          // dotted path of the table being written
    bool first_table_ = true;   // no empty line before the first header
};

}  // namespace

template <class R>
void write_toml(const R& rec, TextBuffer& out) {
    TomlWriter(out).document(rec);
}

template <class R>
void write_toml(const R& rec, std::string& out) {
    write_to_string(out, [&](TextBuffer& b) { write_toml(rec, b); });
}

#define VANTREL_INSTANTIATE(R) \
    template void write_toml(const R&, TextBuffer&); \
    template void write_toml(const R&, std::string&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
