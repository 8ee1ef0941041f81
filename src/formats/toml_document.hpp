// The TOML 1.0.0 document model the TOML record readers work on: every item
// with its kind and the byte range it covers in the text, tables with their
// entries in the order the document first defines them. `parse_toml` builds it
// or reports the first syntax or document error with its message and offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::toml {

// A byte range [start, end) of the document text.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

enum class Kind : std::uint8_t {
    Table,          // the root, a [header] table, an implicit table, an element of an array of tables
    ArrayOfTables,  // the [[header]] tables of one key
    InlineTable,    // { ... }
    Array,          // [ ... ] as a value
    String,
    Integer,
    Float,
    Boolean,
    Datetime,
};

enum class DatetimeKind : std::uint8_t { OffsetDateTime, LocalDateTime, LocalDate, LocalTime };

// How a table came to be; decides what later headers and dotted keys may do
// with it.
enum class TableOrigin : std::uint8_t {
    Root,
    Header,      // its own [header]
    Implicit,    // an intermediate part of a header path
    Dotted,      // an intermediate part of a dotted key, or an implicit table one passed through
    AotElement,  // one [[header]] table
};

struct Entry;
class KeyIndex;

struct Item {
    Kind kind = Kind::Table;
    TableOrigin origin = TableOrigin::Root;
    DatetimeKind datetime_kind = DatetimeKind::OffsetDateTime;
    bool boolean = false;
    // Entries were moved out of document order (an implicit table that got
    // its header later); `sorted_entries` restores the order.
    bool reordered = false;
    std::optional<Span> span;  // none for implicit tables
    union {
        std::int64_t integer = 0;
        double number;
        // Containers hold no number: while a nested item is destroyed, this
        // links a container being emptied to its parent.
        Item* teardown_parent;
    };
    std::string text;            // String: the decoded text; Datetime: its text
    std::vector<Item> elements;  // Array, ArrayOfTables
    std::vector<Entry> entries;  // Table, InlineTable
    std::unique_ptr<KeyIndex> index;  // lookup for large tables while parsing

    Item();
    explicit Item(Kind k);
    Item(Item&&) noexcept;
    Item& operator=(Item&&) noexcept;
    ~Item();

    bool is_table_like() const noexcept { return kind == Kind::Table || kind == Kind::InlineTable; }
    bool is_array_like() const noexcept { return kind == Kind::Array || kind == Kind::ArrayOfTables; }
    // Entries in document order (sorts once when a header moved one).
    std::vector<Entry>& sorted_entries();
};

struct Entry {
    std::string key;  // decoded
    Span key_span;    // the key (or dotted-key part) that first created the entry
    std::size_t anchor = 0;  // where the entry stands in document order
    Item value;
};

// A syntax or document error: the offset at which it was found and its
// message ("invalid ..." / "expected ..." / reason lines).
struct ParseError {
    std::size_t offset = 0;
    std::string message;
};

struct ParseOutcome {
    Item root;  // a Table when `error` is empty
    std::optional<ParseError> error;
};

// Parses the whole text (a UTF-8 byte-order mark at the start is skipped;
// offsets still count from the start of the text).
ParseOutcome parse_toml(std::string_view text);

// Nesting limit of arrays and inline tables, and of parts in one dotted key.
inline constexpr std::size_t max_depth = 128;

}  // namespace vantrel::toml
