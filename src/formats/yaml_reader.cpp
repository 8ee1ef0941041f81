// Reads one record from a YAML text: walks the first document's events with
// the shared record rules, follows aliases within a budget, and places every
// error at the path and position of the node being read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "formats/formats.hpp"
#include "formats/read_messages.hpp"
#include "formats/record_reader.hpp"
#include "formats/schema.hpp"
#include "formats/yaml_events.hpp"
#include "formats/yaml_scalar.hpp"

namespace vantrel::formats {

namespace yaml {

namespace {

// Where a node stands, for messages: a chain of frames on the C++ stack,
// rendered only when an error leaves.
struct Path {
    enum class Kind : std::uint8_t { Root, Key, Index, Unknown };
    const Path* parent = nullptr;
    Kind kind = Kind::Root;
    std::string_view key;
    std::size_t index = 0;

    static Path key_of(const Path& parent, std::string_view key) { return {&parent, Kind::Key, key, 0}; }
    static Path index_of(const Path& parent, std::size_t i) { return {&parent, Kind::Index, {}, i}; }
    static Path unknown_of(const Path& parent) { return {&parent, Kind::Unknown, {}, 0}; }

    void render(std::string& out) const {
        switch (kind) {
            case Kind::Root:
                out += '.';
                return;
            case Kind::Key:
                if (parent->kind != Kind::Root) {
                    parent->render(out);
                    out += '.';
                }
                out += key;
                return;
            case Kind::Index:
                parent->render(out);
                out += '[';
                out += std::to_string(index);
                out += ']';
                return;
            case Kind::Unknown:
                if (parent->kind != Kind::Root) {
                    parent->render(out);
                    out += '.';
                }
                out += '?';
                return;
        }
    }
};

constexpr int root_depth = 128;
// Events replayed through aliases may come to this many times the
// document's own, and the bytes charged for them to this many times the
// text's, before the read is refused. The bytes have a floor, so that a
// short document may repeat one long text many times; the bound is there to
// keep memory in check, not to refuse ordinary aliases.
//
// The bytes charged are what a replay reads and what it builds: each
// replayed scalar's bytes (which are also all a heap text copied from it
// holds), and each list element or data-group entry made while replaying or
// read from an alias (see element_charge). One event can make a record of
// hundreds of bytes from a single byte of scalar, so counting scalars alone
// let a few MB of aliases build GBs of records. What is built outside aliases
// (the events, and the records read from them in place) grows with the text
// alone: about 60 bytes a byte of text in the worst shapes found (a list of
// members each of one alias key), within the same budget, so that a read
// peaks at about twice the budget. The budget is taken from the text, not
// from its scalars: a text of empty scalars and aliases has next to none.
constexpr std::size_t replay_factor = 100;
constexpr std::size_t replay_byte_floor = std::size_t{64} << 20;

// A list element charged: twice its size, for the element itself and the
// room its list keeps ahead of it (a list grows by doubling), so that the
// lists' storage stays within what was charged; a longer text inside it
// brings its bytes as the scalar it was read from.
template <class T>
inline constexpr std::size_t element_charge = 2 * sizeof(T);
// A data-group entry charged: as a list element, and the share of the
// builder's index of positions (at most four slots for each entry).
inline constexpr std::size_t entry_charge = element_charge<std::pair<Text, Text>> + 4 * sizeof(std::size_t);

bool is_empty_node(const Event& e) {
    return e.kind == EventKind::Void || (e.kind == EventKind::Scalar && e.style == Style::Plain && e.size == 0);
}

class Reader {
public:
    // `text_size`: the length of the text the document was read from.
    Reader(const Document& doc, std::size_t text_size)
        : doc_(doc),
          event_budget_(doc.events.size() * replay_factor),
          byte_budget_(std::max(std::max(text_size, doc.text_bytes) * replay_factor, replay_byte_floor)) {}

    const Error& error() const { return error_; }

    // Reads the next node as a value of type T.
    template <class T>
    bool read(T& out, const Path& path) {
        if constexpr (std::is_same_v<T, Text>) {
            return read_text(out, path);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            return read_u16(out, path);
        } else if constexpr (std::is_same_v<T, bool>) {
            return read_flag(out, path);
        } else if constexpr (std::is_same_v<T, TextMap>) {
            return read_text_map(out, path);
        } else if constexpr (std::is_same_v<T, Policy>) {
            return read_pair(out, path);
        } else if constexpr (detail::is_optional<T>) {
            return read_optional(out, path);
        } else if constexpr (detail::is_vector<T>) {
            return read_list(out, path);
        } else {
            static_assert(RecordType<T>, "no YAML reader for this kind");
            return read_record(out, path);
        }
    }

    // Consumes the next node without looking into it: aliases inside are
    // not followed, tags and texts not read.
    bool skip() {
        const Event* e = next();
        if (e == nullptr) return false;
        if (e->kind != EventKind::SequenceStart && e->kind != EventKind::MappingStart) return true;
        if (e->first == no_index) return fail_document();
        std::size_t end = e->first;
        if (replaying_ != 0 && !charge(end - (pos_ - 1), 0)) return false;
        pos_ = end + 1;
        return true;
    }

    const Event* peek() {
        if (pos_ < doc_.events.size()) return &doc_.events[pos_];
        fail_document();
        return nullptr;
    }

    void fail(std::string message) { error_ = Error::message(std::move(message)); }

    // Key of a mapping entry, as text; `scalar` tells whether the key node is
    // itself a scalar (an alias key leaves its value without a key in paths).
    bool read_key(std::string_view& key, bool& scalar, const Path& map_path, std::string_view expecting) {
        const Event* e = peek();
        if (e == nullptr) return false;
        scalar = e->kind == EventKind::Scalar;
        return read_key_text(key, map_path, expecting);
    }

private:
    // ---- events -----------------------------------------------------------

    const Event* next() {
        const Event* e = peek();
        if (e == nullptr) return nullptr;
        ++pos_;
        if (replaying_ != 0 && !charge(1, e->kind == EventKind::Scalar ? e->size : 0)) return nullptr;
        return e;
    }

    // Counts events replayed through aliases, and the bytes they read and
    // build.
    bool charge(std::size_t events, std::size_t bytes) {
        replayed_events_ += events;
        replayed_bytes_ += bytes;
        if (replayed_events_ > event_budget_ || replayed_bytes_ > byte_budget_) return fail_repetition();
        return true;
    }

    // Reads the node an alias refers to in its place, then goes on after it.
    template <class F>
    bool follow(const Event& alias, F&& read_node) {
        if (!charge(1, 0)) return false;
        std::size_t resume = pos_;
        pos_ = alias.first;
        ++replaying_;
        bool ok = read_node();
        --replaying_;
        pos_ = resume;
        return ok;
    }

    // ---- errors -----------------------------------------------------------

    [[gnu::noinline]] bool fail_document() {
        error_ = doc_.error ? *doc_.error : Error::at(ErrorKind::EndOfStream, {});
        return false;
    }

    [[gnu::noinline]] bool fail_repetition() {
        error_ = Error::at(ErrorKind::RepetitionLimit, {});
        return false;
    }

    [[gnu::noinline]] bool fail_recursion(Mark mark) {
        error_ = Error::at(ErrorKind::RecursionLimit, mark);
        return false;
    }

    // Gives an error of the record logic or of a value reader the path and
    // position of the innermost node it arose in; outer nodes leave it be.
    [[gnu::noinline]] bool place(const Event& node, const Path& path) {
        if (error_.kind == ErrorKind::Message && !error_.placed) {
            error_.placed = true;
            error_.mark = node.mark;
            error_.path.clear();
            path.render(error_.path);
        }
        return false;
    }

    [[gnu::noinline]] bool fail_invalid_type(const Event& e, std::string_view expecting) {
        if (e.kind == EventKind::Void) {
            error_ = Error::at(ErrorKind::EndOfStream, {});
        } else {
            fail(invalid_type_message(e, expecting));
        }
        return false;
    }

    [[gnu::noinline]] bool fail_message(std::string message) {
        fail(std::move(message));
        return false;
    }

    // "invalid type: <what the node is>, expected <expecting>", or, for a
    // scalar under a core tag whose text the tag does not accept, the
    // invalid-value message with the tag's own expecting text.
    std::string invalid_type_message(const Event& e, std::string_view expecting) const {
        switch (e.kind) {
            case EventKind::SequenceStart: return invalid_type(found::sequence, expecting);
            case EventKind::MappingStart: return invalid_type(found::map, expecting);
            default: break;
        }
        std::string_view text = doc_.text(e);
        switch (e.tag) {
            case Tag::Int:
                if (auto v = parse_integer(text)) return invalid_type(describe_integer_value(*v), expecting);
                return invalid_value(describe_string(text), "an integer");
            case Tag::Bool:
                if (auto v = parse_bool_word(text)) return invalid_type(describe_bool(*v), expecting);
                return invalid_value(describe_string(text), "a boolean");
            case Tag::Null:
                if (is_null_word(text)) return invalid_type(found::unit, expecting);
                return invalid_value(describe_string(text), "null");
            case Tag::Float:
                if (auto v = parse_float(text)) return invalid_type(describe_float(*v), expecting);
                return invalid_value(describe_string(text), "a float");
            case Tag::None:
            case Tag::Local:
                if (e.style == Style::Plain) return invalid_type(describe_plain(text), expecting);
                break;
            case Tag::Other:
                break;
        }
        return invalid_type(describe_string(text), expecting);
    }

    // What an untagged plain scalar is: null, boolean, integer, float or text.
    static std::string describe_plain(std::string_view text) {
        const Plain v = resolve_plain(text);
        switch (v.kind) {
            case Plain::Kind::Null: return std::string(found::unit);
            case Plain::Kind::Bool: return describe_bool(v.boolean);
            case Plain::Kind::Integer: return describe_integer_value(v.integer);
            case Plain::Kind::Float: return describe_float(v.number);
            case Plain::Kind::Text: break;
        }
        return describe_string(text);
    }

    // ---- node dispatch ----------------------------------------------------

    // Takes the next node and hands its event to `take`; an alias is
    // followed and the anchored node taken in its place. An error that
    // arises here gets this node's path and position unless an inner node
    // has already placed it.
    template <class Take>
    bool take_node(const Path& path, Take&& take) {
        const Event* e = next();
        if (e == nullptr) return false;
        bool ok = e->kind == EventKind::Alias ? follow(*e, [&] { return take_node(path, take); }) : take(*e);
        return ok || place(*e, path);
    }

    // Runs `body` over the inside of a collection one level deeper, then
    // consumes the collection's end.
    template <class F>
    bool descend(const Event& start, F&& body) {
        if (depth_ == 0) return fail_recursion(start.mark);
        --depth_;
        if (!body()) return false;
        ++depth_;
        return next() != nullptr;
    }

    // ---- keys -------------------------------------------------------------

    bool read_key_text(std::string_view& key, const Path& map_path, std::string_view expecting) {
        return take_node(map_path, [&](const Event& e) {
            if (e.kind != EventKind::Scalar) return fail_invalid_type(e, expecting);
            key = doc_.text(e);
            return true;
        });
    }

    // ---- value readers ----------------------------------------------------

    bool read_text(Text& out, const Path& path) {
        return take_node(path, [&](const Event& e) {
            if (e.kind != EventKind::Scalar) return fail_invalid_type(e, expecting::text);
            out.assign(doc_.text(e));
            return true;
        });
    }

    // A plain scalar, whatever its tag, or a literal one under the tag that
    // the kind is named by, is read by the kind's own rules.
    static bool takes_scalar(const Event& e, Tag tag) {
        return e.kind == EventKind::Scalar && (e.style == Style::Plain || (e.style == Style::Literal && e.tag == tag));
    }

    bool read_u16(std::uint16_t& out, const Path& path) {
        return take_node(path, [&](const Event& e) {
            std::optional<std::uint64_t> v;
            if (takes_scalar(e, Tag::Int)) v = parse_unsigned(doc_.text(e));
            if (!v) return fail_invalid_type(e, expecting::u16);
            if (*v > 0xFFFF) return fail_message(invalid_value(describe_unsigned(*v), expecting::u16));
            out = static_cast<std::uint16_t>(*v);
            return true;
        });
    }

    bool read_flag(bool& out, const Path& path) {
        return take_node(path, [&](const Event& e) {
            std::optional<bool> v;
            if (takes_scalar(e, Tag::Bool)) v = parse_bool_word(doc_.text(e));
            if (!v) return fail_invalid_type(e, expecting::flag);
            out = *v;
            return true;
        });
    }

    // No value for an empty or null plain scalar without a tag (or ~ and
    // the null words under the null tag); anything else is read by the
    // inner reader. Errors of the null tag are left for the enclosing record
    // to place.
    template <class T>
    bool read_optional(std::optional<T>& out, const Path& path) {
        const Event* e = peek();
        if (e == nullptr) return false;
        bool some = true;
        switch (e->kind) {
            case EventKind::Alias:
                if (next() == nullptr) return false;
                return follow(*e, [&] { return read_optional(out, path); });
            case EventKind::Scalar:
                if (e->style != Style::Plain) break;
                if (e->tag == Tag::Null) {
                    std::string_view text = doc_.text(*e);
                    if (!is_null_word(text)) return fail_message(invalid_value(describe_string(text), "null"));
                    some = false;
                } else if (e->tag == Tag::None) {
                    some = !(e->size == 0 || is_null_word(doc_.text(*e)));
                }
                break;
            case EventKind::Void:
                some = false;
                break;
            default:
                break;
        }
        if (!some) {
            out.reset();
            return next() != nullptr;
        }
        return read(out.emplace(), path);
    }

    template <class T>
    bool read_list(std::vector<T>& out, const Path& path) {
        out.clear();
        return take_node(path, [&](const Event& e) {
            if (e.kind == EventKind::SequenceStart) return descend(e, [&] { return read_elements(out, path); });
            if (is_empty_node(e)) return true;
            return fail_invalid_type(e, expecting::sequence);
        });
    }

    template <class T>
    bool read_elements(std::vector<T>& out, const Path& path) {
        for (std::size_t i = 0;; ++i) {
            const Event* e = peek();
            if (e == nullptr) return false;
            if (e->kind == EventKind::SequenceEnd) return true;
            // Every list of every record is read here: an element that a
            // replay or an alias makes is charged before it is made.
            if ((replaying_ != 0 || e->kind == EventKind::Alias) && !charge(0, element_charge<T>)) return false;
            Path element = Path::index_of(path, i);
            if (!read(out.emplace_back(), element)) return false;
        }
    }

    bool read_text_map(TextMap& out, const Path& path) {
        out.clear();
        return take_node(path, [&](const Event& e) {
            if (e.kind == EventKind::MappingStart) return descend(e, [&] { return read_text_entries(out, path); });
            if (is_empty_node(e)) return true;
            return fail_invalid_type(e, expecting::map);
        });
    }

    bool read_text_entries(TextMap& out, const Path& path) {
        corvane::UniqueKeyList builder(out);
        for (;;) {
            const Event* e = peek();
            if (e == nullptr) return false;
            if (e->kind == EventKind::MappingEnd) return true;
            if (replaying_ != 0 && !charge(0, entry_charge)) return false;
            std::string_view key;
            bool scalar = false;
            if (!read_key(key, scalar, path, expecting::text)) return false;
            Path value_path = scalar ? Path::key_of(path, key) : Path::unknown_of(path);
            Text value;
            if (!read_text(value, value_path)) return false;
            builder.put(Text(key), std::move(value));
        }
    }

    // A policy: a sequence of exactly two nodes, its name and its lines.
    bool read_pair(Policy& out, const Path& path) {
        return take_node(path, [&](const Event& e) {
            if (e.kind == EventKind::SequenceStart) return read_pair_elements(e, out, path);
            if (is_empty_node(e)) return fail_message(invalid_length(0, expecting::pair));
            return fail_invalid_type(e, expecting::pair);
        });
    }

    bool read_pair_elements(const Event& start, Policy& out, const Path& path) {
        std::size_t extra = 0;
        bool ok = descend(start, [&] {
            for (std::size_t i = 0; i < 2; ++i) {
                const Event* e = peek();
                if (e == nullptr) return false;
                if (e->kind == EventKind::SequenceEnd) return fail_message(invalid_length(i, expecting::pair));
                Path element = Path::index_of(path, i);
                if (!(i == 0 ? read_text(out.first, element) : read_list(out.second, element))) return false;
            }
            return skip_rest(extra);
        });
        if (!ok) return false;
        if (extra != 0) return fail_message(invalid_length(2 + extra, "sequence of 2 elements"));
        return true;
    }

    // Skips the nodes left before the end of a sequence, counting them.
    bool skip_rest(std::size_t& count) {
        count = 0;
        for (;;) {
            const Event* e = peek();
            if (e == nullptr) return false;
            if (e->kind == EventKind::SequenceEnd) return true;
            if (!skip()) return false;
            ++count;
        }
    }

    // ---- records ----------------------------------------------------------

    // The entries of a mapping (or of an empty node, which has none) as the
    // record rules ask for them.
    class Entries {
    public:
        Entries(Reader& r, const Path& map_path, bool empty) : r_(r), map_path_(map_path), empty_(empty) {}

        KeyStep next_key(std::string_view& key) {
            if (empty_) return KeyStep::End;
            const Event* e = r_.peek();
            if (e == nullptr) return KeyStep::Failed;
            if (e->kind == EventKind::MappingEnd) return KeyStep::End;
            bool scalar = false;
            if (!r_.read_key(key, scalar, map_path_, expecting::key)) return KeyStep::Failed;
            value_path_ = scalar ? Path::key_of(map_path_, key) : Path::unknown_of(map_path_);
            return KeyStep::Key;
        }

        template <class T>
        bool read_value(T& out) {
            return r_.read(out, value_path_);
        }

        bool skip_value() { return r_.skip(); }

        void fail(std::string message) { r_.fail(std::move(message)); }

    private:
        Reader& r_;
        const Path& map_path_;
        bool empty_;
        Path value_path_;
    };

    template <class R>
    bool read_record(R& out, const Path& path) {
        return take_node(path, [&](const Event& e) {
            if (e.kind == EventKind::MappingStart) {
                return descend(e, [&] {
                    Entries entries(*this, path, false);
                    return read_keyed(entries, out);
                });
            }
            if (is_empty_node(e)) {
                Entries entries(*this, path, true);
                return read_keyed(entries, out);
            }
            return fail_invalid_type(e, schema::expecting_struct<R>());
        });
    }

    const Document& doc_;
    std::size_t pos_ = 0;
    int depth_ = root_depth;
    unsigned replaying_ = 0;  // aliases being followed
    std::size_t replayed_events_ = 0;
    std::size_t replayed_bytes_ = 0;
    std::size_t event_budget_;
    std::size_t byte_budget_;
    Error error_;
};

}  // namespace

}  // namespace yaml

template <class R>
ReadResult<R> read_yaml(std::string_view text) {
    using namespace yaml;
    ReadResult<R> result;
    Document doc = collect_first_document(text);
    Reader reader(doc, text.size());
    R record;
    Path root;
    if (!reader.read(record, root)) {
        result.error = reader.error().render();
    } else if (doc.error) {
        result.error = doc.error->render();
    } else if (doc.further) {
        result.error = Error::at(ErrorKind::MoreThanOneDocument, {}).render();
    } else {
        result.value = std::move(record);
    }
    return result;
}

template ReadResult<Profile> read_yaml<Profile>(std::string_view);
template ReadResult<Snat> read_yaml<Snat>(std::string_view);
template ReadResult<Virtual> read_yaml<Virtual>(std::string_view);
template ReadResult<MemberFqdn> read_yaml<MemberFqdn>(std::string_view);
template ReadResult<PoolMember> read_yaml<PoolMember>(std::string_view);
template ReadResult<Pool> read_yaml<Pool>(std::string_view);
template ReadResult<Partition> read_yaml<Partition>(std::string_view);
template ReadResult<DataGroup> read_yaml<DataGroup>(std::string_view);
template ReadResult<SnatPool> read_yaml<SnatPool>(std::string_view);
template ReadResult<LTM> read_yaml<LTM>(std::string_view);

}  // namespace vantrel::formats
