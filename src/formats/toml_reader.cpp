// TOML record readers: the item dispatch (a table or inline table is read by
// keys, an array or array of tables by position, a datetime as a one-entry
// view with no known key, any other value refused), the value readers of
// every kind, and the placing of errors at the innermost item with a
// position. The record logic itself is the shared one (record_reader.hpp).
#include "formats/toml_reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "formats/read_messages.hpp"
#include "formats/record_reader.hpp"
#include "formats/schema.hpp"
#include "records/records.hpp"

namespace vantrel::toml {

namespace {

using formats::ElementStep;
using formats::KeyStep;
namespace expecting = formats::expecting;

// The key a datetime offers when it is read as a keyed record; no record
// type lists it.
constexpr std::string_view datetime_key = "$__toml_private_datetime";

// The error of the read in progress, and where the texts of an LTM being
// read are kept.
struct Reader {
    TomlError error;
    TextStore* store = nullptr;

    // The document's texts live in the text or the document's arena, both gone
    // once the read ends: an LTM keeps the longer ones in its store rather than
    // in new allocations; other records own copies.
    Text text(std::string_view s) { return keep_or_copy(store, s); }

    [[gnu::cold, gnu::noinline]] bool fail(std::string message) {
        error.message = std::move(message);
        error.span.reset();
        return false;
    }
    // Gives the error this item's position unless it has one already.
    [[gnu::cold, gnu::noinline]] bool place(const Item& item) {
        if (!error.span) error.span = item.span;
        return false;
    }
    [[gnu::cold, gnu::noinline]] bool fail_type(const Item& item, std::string_view expecting);
};

// How a refused item is described in the invalid-type and invalid-value
// messages.
[[gnu::cold, gnu::noinline]] std::string describe(const Item& item) {
    switch (item.kind) {
        case Kind::String: return formats::describe_string(item.text);
        case Kind::Integer: return formats::describe_signed(item.integer);
        case Kind::Float: return formats::describe_float(item.number);
        case Kind::Boolean: return formats::describe_bool(item.boolean);
        case Kind::Array:
        case Kind::ArrayOfTables: return std::string(formats::found::sequence);
        case Kind::Table:
        case Kind::InlineTable:
        case Kind::Datetime: break;
    }
    return std::string(formats::found::map);
}

bool Reader::fail_type(const Item& item, std::string_view expecting) {
    fail(formats::invalid_type(describe(item), expecting));
    return place(item);
}

// ---- value readers -----------------------------------------------------------------
// Each reads one item and, when it fails, leaves an error that carries a
// position whenever the item has one.

template <formats::RecordType R>
bool read_item(Item& item, R& out, Reader& r);
template <class T>
bool read_item(Item& item, std::vector<T>& out, Reader& r);
bool read_item(Item& item, TextMap& out, Reader& r);
bool read_item(Item& item, Policy& out, Reader& r);
bool read_item(Item& item, std::optional<Persistence>& out, Reader& r);

// Reads a table entry's value; an error that the value could not place
// (an implicit table has no position) takes the key's position.
template <class T>
bool read_entry(Entry& entry, T& out, Reader& r) {
    if (read_item(entry.value, out, r)) return true;
    if (!r.error.span) r.error.span = entry.key_span;
    return false;
}

bool read_item(Item& item, Text& out, Reader& r) {
    if (item.kind != Kind::String) return r.fail_type(item, expecting::text);
    out = r.text(item.text);
    return true;
}

// An optional text: present whenever the key is.
bool read_item(Item& item, std::optional<Text>& out, Reader& r) { return read_item(item, out.emplace(), r); }

bool read_item(Item& item, std::uint16_t& out, Reader& r) {
    if (item.kind != Kind::Integer) return r.fail_type(item, expecting::u16);
    if (item.integer < 0 || item.integer > 65535) {
        r.fail(formats::invalid_value(formats::describe_signed(item.integer), expecting::u16));
        return r.place(item);
    }
    out = static_cast<std::uint16_t>(item.integer);
    return true;
}

bool read_item(Item& item, bool& out, Reader& r) {
    if (item.kind != Kind::Boolean) return r.fail_type(item, expecting::flag);
    out = item.boolean;
    return true;
}

// Lists: an array or an array of tables, element by element; the first
// failing element ends the read with its own error.
template <class T>
bool read_item(Item& item, std::vector<T>& out, Reader& r) {
    if (!item.is_array_like()) return r.fail_type(item, expecting::sequence);
    out.clear();
    out.reserve(item.elements.size());
    for (Item& element : item.elements) {
        out.emplace_back();
        if (!read_item(element, out.back(), r)) return r.place(item);
    }
    return true;
}

// The "records" of a DataGroup. A table cannot repeat a key, so entries are
// appended as they come.
bool read_item(Item& item, TextMap& out, Reader& r) {
    out.clear();
    if (item.kind == Kind::Datetime) {
        out.emplace_back(Text(datetime_key), r.text(item.text));
        return true;
    }
    if (!item.is_table_like()) return r.fail_type(item, expecting::map);
    auto& entries = item.sorted_entries();
    out.reserve(entries.size());
    for (Entry& e : entries) {
        Text value;
        if (!read_entry(e, value, r)) return false;
        out.emplace_back(r.text(e.key), std::move(value));
    }
    return true;
}

// A policy: an array holding the name and the array of its lines; further
// elements are not read.
bool read_item(Item& item, Policy& out, Reader& r) {
    if (!item.is_array_like()) return r.fail_type(item, expecting::pair);
    auto& el = item.elements;
    if (el.empty()) {
        r.fail(formats::invalid_length(0, expecting::pair));
        return r.place(item);
    }
    if (!read_item(el[0], out.first, r)) return r.place(item);
    if (el.size() < 2) {
        r.fail(formats::invalid_length(1, expecting::pair));
        return r.place(item);
    }
    if (!read_item(el[1], out.second, r)) return r.place(item);
    return true;
}

// "persist": present whenever the key is.
bool read_item(Item& item, std::optional<Persistence>& out, Reader& r) {
    out.emplace();
    return read_item(item, *out, r);
}

// ---- sources for the shared record logic ------------------------------------------

// The entries of a table or inline table, in document order.
class TableSource {
public:
    TableSource(Item& table, Reader& r) : next_(table.sorted_entries().begin()), r_(r) {}

    KeyStep next_key(std::string_view& key) {
        if (next_ == NodeList<Entry>::iterator()) return KeyStep::End;
        current_ = &*next_++;
        key = current_->key;
        return KeyStep::Key;
    }
    template <class T>
    bool read_value(T& out) {
        return read_entry(*current_, out, r_);
    }
    bool skip_value() { return true; }
    void fail(std::string message) { r_.fail(std::move(message)); }

private:
    NodeList<Entry>::iterator next_;
    Reader& r_;
    Entry* current_ = nullptr;
};

// A datetime seen as a record: one entry under a key no record lists.
class DatetimeSource {
public:
    explicit DatetimeSource(Reader& r) : r_(r) {}

    KeyStep next_key(std::string_view& key) {
        if (done_) return KeyStep::End;
        done_ = true;
        key = datetime_key;
        return KeyStep::Key;
    }
    template <class T>
    bool read_value(T&) {
        return true;  // never asked: the key is unlisted
    }
    bool skip_value() { return true; }
    void fail(std::string message) { r_.fail(std::move(message)); }

private:
    Reader& r_;
    bool done_ = false;
};

// The elements of an array or array of tables, in order; elements beyond
// the record's last key are never asked for.
class ArraySource {
public:
    ArraySource(Item& array, Reader& r) : next_(array.elements.begin()), r_(r) {}

    template <class T>
    ElementStep next_element(T& out) {
        if (next_ == NodeList<Item>::iterator()) return ElementStep::Ended;
        return read_item(*next_++, out, r_) ? ElementStep::Value : ElementStep::Failed;
    }
    void fail(std::string message) { r_.fail(std::move(message)); }

private:
    NodeList<Item>::iterator next_;
    Reader& r_;
};

// The item dispatch of every record type.
template <formats::RecordType R>
bool read_item(Item& item, R& out, Reader& r) {
    bool ok = false;
    switch (item.kind) {
        case Kind::Table:
        case Kind::InlineTable: {
            TableSource src(item, r);
            ok = formats::read_keyed(src, out);
            break;
        }
        case Kind::Array:
        case Kind::ArrayOfTables: {
            ArraySource src(item, r);
            ok = formats::read_positional(src, out);
            break;
        }
        case Kind::Datetime: {
            DatetimeSource src(r);
            ok = formats::read_keyed(src, out);
            break;
        }
        default: return r.fail_type(item, schema::expecting_struct<R>());
    }
    return ok || r.place(item);
}

}  // namespace

template <class R>
std::optional<TomlError> read_toml_document(std::string_view text, R& out) {
    ParseOutcome parsed = parse_toml(text);
    if (parsed.error) return to_toml_error(*parsed.error, text);
    Reader r;
    if constexpr (std::is_same_v<R, LTM>) r.store = &out.text_store();
    if (read_item(parsed.root, out, r)) return std::nullopt;
    r.error.document = text;
    return std::move(r.error);
}

#define VANTREL_TOML_READER(R) template std::optional<TomlError> read_toml_document<R>(std::string_view, R&);
VANTREL_TOML_READER(Profile)
VANTREL_TOML_READER(Persistence)
VANTREL_TOML_READER(Snat)
VANTREL_TOML_READER(Virtual)
VANTREL_TOML_READER(MemberFqdn)
VANTREL_TOML_READER(PoolMember)
VANTREL_TOML_READER(Pool)
VANTREL_TOML_READER(Partition)
VANTREL_TOML_READER(DataGroup)
VANTREL_TOML_READER(SnatPool)
VANTREL_TOML_READER(LTM)
#undef VANTREL_TOML_READER

}  // namespace vantrel::toml

namespace vantrel::formats {

template <class R>
ReadResult<R> read_toml(std::string_view text) {
    ReadResult<R> result;
    R record;
    if (auto error = toml::read_toml_document(text, record))
        result.error = toml::format_toml_error(*error);
    else
        result.value = std::move(record);
    return result;
}

#define VANTREL_TOML_ENTRY(R) template ReadResult<R> read_toml<R>(std::string_view);
VANTREL_TOML_ENTRY(Profile)
VANTREL_TOML_ENTRY(Snat)
VANTREL_TOML_ENTRY(Virtual)
VANTREL_TOML_ENTRY(MemberFqdn)
VANTREL_TOML_ENTRY(PoolMember)
VANTREL_TOML_ENTRY(Pool)
VANTREL_TOML_ENTRY(Partition)
VANTREL_TOML_ENTRY(DataGroup)
VANTREL_TOML_ENTRY(SnatPool)
VANTREL_TOML_ENTRY(LTM)
#undef VANTREL_TOML_ENTRY

}  // namespace vantrel::formats
