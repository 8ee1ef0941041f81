// The TOML 1.0.0 document model the TOML record readers work on: every item
// with its kind and the byte range it covers in the text, tables with their
// entries in the order the document first defines them. `parse_toml` builds it
// or reports the first syntax or document error with its message and offset.
//
// Every item below the root lives in the document's arena and never moves:
// children are linked in document order, texts and keys are views into the
// text (or, when escapes were decoded, into the arena). Nothing in the tree
// owns storage of its own, so the whole tree is released by freeing a few
// large blocks, however many items it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "records/arena.hpp"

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

// The children of an item, linked through their `next` member in document
// order. Positions are found by walking, which the readers do only for the
// first few.
template <class Node>
class NodeList {
public:
    template <class Ref>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = Ref*;
        using reference = Ref&;
        Iter() = default;
        explicit Iter(Node* n) : n_(n) {}
        Ref& operator*() const { return *n_; }
        Ref* operator->() const { return n_; }
        Iter& operator++() {
            n_ = n_->next;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            n_ = n_->next;
            return old;
        }
        bool operator==(const Iter&) const = default;

    private:
        Node* n_ = nullptr;
    };
    using iterator = Iter<Node>;
    using const_iterator = Iter<const Node>;

    iterator begin() noexcept { return iterator(first_); }
    iterator end() noexcept { return iterator(); }
    const_iterator begin() const noexcept { return const_iterator(first_); }
    const_iterator end() const noexcept { return const_iterator(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    Node& front() const noexcept { return *first_; }
    Node& back() const noexcept { return *last_; }
    Node& operator[](std::size_t i) const noexcept {
        Node* n = first_;
        while (i-- != 0) n = n->next;
        return *n;
    }

    void push_back(Node& n) noexcept {
        n.next = nullptr;
        if (last_)
            last_->next = &n;
        else
            first_ = &n;
        last_ = &n;
        ++size_;
    }

    // Stable sort by `less`: merges of ever longer runs, relinking the nodes
    // in place (no storage, no recursion).
    template <class Less>
    void sort(Less less) noexcept {
        for (std::size_t run = 1; run < size_; run *= 2) {
            Node* rest = first_;
            Node* head = nullptr;
            Node* tail = nullptr;
            auto append = [&](Node* n) {
                if (tail)
                    tail->next = n;
                else
                    head = n;
                tail = n;
            };
            while (rest) {
                Node* a = rest;
                std::size_t na = 0;
                for (; rest && na < run; ++na) rest = rest->next;
                Node* b = rest;
                std::size_t nb = 0;
                for (; rest && nb < run; ++nb) rest = rest->next;
                while (na != 0 || nb != 0) {
                    // Ties take from the first run: the order stays stable.
                    if (nb == 0 || (na != 0 && !less(*b, *a))) {
                        Node* n = a;
                        a = a->next;
                        --na;
                        append(n);
                    } else {
                        Node* n = b;
                        b = b->next;
                        --nb;
                        append(n);
                    }
                }
            }
            tail->next = nullptr;
            first_ = head;
            last_ = tail;
        }
    }

private:
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    std::size_t size_ = 0;
};

struct Entry;

// Open-addressing index of a table's keys, built once a table grows past a
// few entries so that large tables stay linear to fill. Its slots live in
// the arena; a rebuild leaves the old ones there (at most as many again).
struct KeyIndex {
    Entry** slots = nullptr;  // nullptr: empty
    std::size_t capacity = 0;
    std::size_t used = 0;
};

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
    };
    std::string_view text;     // String: the decoded text; Datetime: its text
    NodeList<Item> elements;   // Array, ArrayOfTables
    NodeList<Entry> entries;   // Table, InlineTable
    KeyIndex* index = nullptr;  // lookup for large tables while parsing
    Item* next = nullptr;       // the next element of the array that holds it

    Item() = default;
    explicit Item(Kind k) : kind(k) {}

    bool is_table_like() const noexcept { return kind == Kind::Table || kind == Kind::InlineTable; }
    bool is_array_like() const noexcept { return kind == Kind::Array || kind == Kind::ArrayOfTables; }
    // Entries in document order (sorts once when a header moved one).
    NodeList<Entry>& sorted_entries() noexcept;
};

struct Entry {
    std::string_view key;  // decoded
    Span key_span;         // the key (or dotted-key part) that first created the entry
    std::size_t anchor = 0;  // where the entry stands in document order
    Entry* next = nullptr;   // the next entry of its table
    Item value;
};

static_assert(std::is_trivially_destructible_v<Item> && std::is_trivially_destructible_v<Entry>,
              "a document is released by freeing its arena");

// A syntax or document error: the offset at which it was found and its
// message ("invalid ..." / "expected ..." / reason lines).
struct ParseError {
    std::size_t offset = 0;
    std::string message;
};

struct ParseOutcome {
    Arena arena;  // every item below the root, and the decoded texts
    Item root;    // a Table when `error` is empty
    std::optional<ParseError> error;
};

// Parses the whole text (a UTF-8 byte-order mark at the start is skipped;
// offsets still count from the start of the text). The items' texts and keys
// may be views into `text`, which must outlive the outcome.
ParseOutcome parse_toml(std::string_view text);

// Nesting limit of arrays and inline tables, and of parts in one dotted key.
inline constexpr std::size_t max_depth = 128;

}  // namespace vantrel::toml
