// The event layer of the YAML reader: the first document of a text as the
// event parser gives it, anchors resolved to event indices, collected whole
// before any record is read; and the reader errors with their final text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "records/arena.hpp"

namespace vantrel::formats::yaml {

// A position as the parser reports it: 0-based line and column, columns
// counted in code points.
struct Mark {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const Mark&) const = default;
};

enum class EventKind : std::uint8_t { Scalar, SequenceStart, SequenceEnd, MappingStart, MappingEnd, Alias, Void };
enum class Style : std::uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };
// What the readers need of a node's tag: the four core tags that change how
// a scalar is judged, local tags ("!..."), and every other tag.
enum class Tag : std::uint8_t { None, Int, Bool, Null, Float, Local, Other };

inline constexpr std::size_t no_index = static_cast<std::size_t>(-1);

struct Event {
    EventKind kind = EventKind::Void;
    Style style = Style::Plain;  // scalars only
    Tag tag = Tag::None;         // scalars and collection starts
    union {
        // Alias: index of the event where the anchored node begins.
        // Collection start: index of its end event (no_index while unclosed).
        std::size_t first = 0;
        // Scalar: its decoded text, in the document's arena.
        const char* data;
    };
    std::size_t size = 0;  // scalar: length of the decoded text
    Mark mark;             // where the node begins, its anchor or tag included
};

// The events of a document, in blocks that never move: a large document is
// collected without copying what it already holds.
class EventList {
public:
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    Event& operator[](std::size_t i) noexcept { return blocks_[i / block_size].get()[i % block_size]; }
    const Event& operator[](std::size_t i) const noexcept { return blocks_[i / block_size].get()[i % block_size]; }
    // A new event at the end; throws std::bad_alloc.
    Event& emplace_back() {
        if (size_ % block_size == 0) add_block();
        std::size_t i = size_++;
        return *new (&blocks_[i / block_size].get()[i % block_size]) Event();
    }

private:
    [[gnu::noinline]] void add_block() {
        Block block(static_cast<Event*>(::operator new(sizeof(Event) * block_size)));
        blocks_.push_back(std::move(block));
    }

    static_assert(std::is_trivially_destructible_v<Event>, "a block is freed without visiting its events");
    struct FreeBlock {
        void operator()(Event* p) const noexcept { ::operator delete(p); }
    };
    using Block = std::unique_ptr<Event, FreeBlock>;
    static constexpr std::size_t block_size = 1024;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

enum class ErrorKind : std::uint8_t {
    Message,              // record logic and value readers: takes a path and position
    Syntax,               // the parser's problem and context, already composed
    UnknownAnchor,        // positioned, no path
    RecursionLimit,       // positioned, no path
    RepetitionLimit,      // the message alone
    MoreThanOneDocument,  // the message alone
    EndOfStream,          // the reader asked past the last event
};

struct Error {
    ErrorKind kind = ErrorKind::Message;
    std::string text;  // Message: the bare message; Syntax: the whole text
    Mark mark;
    std::string path;     // Message, once placed; "." is the root
    bool placed = false;  // Message: path and mark are set

    static Error message(std::string text) { return Error{ErrorKind::Message, std::move(text), {}, {}, false}; }
    static Error at(ErrorKind kind, Mark mark) { return Error{kind, {}, mark, {}, false}; }

    // The text of the RuntimeError.
    std::string render() const;
};

// The first document of a text.
struct Document {
    EventList events;
    Arena arena;                  // decoded scalar texts
    std::size_t text_bytes = 0;   // their total length
    std::optional<Error> error;   // what ended the document early, if anything
    bool further = false;         // the text holds another document after this one

    // A scalar's text; empty for any other event.
    std::string_view text(const Event& e) const {
        return e.kind == EventKind::Scalar ? std::string_view(e.data, e.size) : std::string_view();
    }
};

// Anchor names to the event where their node begins. The names are the
// input's: hashed under this process's seed.
using AnchorTable = std::unordered_map<std::string, std::size_t, corvane::detail::SeededKeyHash>;

// Collections may nest this deep while the events are collected; a deeper
// one stops the document with "recursion limit exceeded" at its start. The
// parser's scanner spends time in proportion to the open flow levels on
// every token, so this keeps hostile nesting from going quadratic.
inline constexpr std::size_t max_collection_nesting = 1024;

// Parses `text` up to the end of its first document (or the first error),
// then looks whether another document follows. A text without any document
// gives a single Void event at the end of the stream.
Document collect_first_document(std::string_view text);

// " at line L column C" for a mark other than line 1, column 1; else "".
void append_position(std::string& out, Mark mark);

}  // namespace vantrel::formats::yaml
