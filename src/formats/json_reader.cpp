// JSON text to records: a pull reader that reads each record straight from
// the text, with no tree in between. A JSON object is read in the keyed form
// and an array in the positional form of the shared record rules; the value
// readers below are chosen by the type of each field. Errors carry a byte
// index into the text, turned into " at line L column C" only at the end.
// Scanning and skipping are json_scanner.hpp's; this file reads records.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "formats/chars.hpp"
#include "formats/formats.hpp"
#include "formats/json_scanner.hpp"
#include "formats/read_messages.hpp"
#include "formats/record_reader.hpp"
#include "formats/schema.hpp"

namespace vantrel::formats {
namespace json {
namespace {

// Records, lists and maps may nest 127 deep; skipped values do not count.
constexpr int max_depth = 128;

class JsonReader : public JsonScanner {
public:
    using JsonScanner::JsonScanner;

    // The whole text: one record value, then only white space.
    template <RecordType R>
    bool read_json_document(R& out) {
        if (!read_json_record(out)) return false;
        skip_ws();
        if (p_ != end_) return fail(Syntax::TrailingCharacters, p_ + 1);
        return true;
    }

private:
    class ObjectEntries;
    class ArrayElements;

    // The value at p_ is not of kind T: describe it (reading it whole when it
    // is a scalar, so that its own syntax errors come first) and refuse it.
    template <class T>
    [[gnu::cold, gnu::noinline]] bool fail_type() {
        std::string found;
        if (!describe_value(found)) return false;
        return fail_here(invalid_type(found, expecting_for<T>()));
    }

    // Ends a record, list or map whose body returned `ok`. The closing check
    // runs after a failure of the record logic too: its own error gives way,
    // but what it consumes decides where that failure is placed.
    bool finish(bool ok, bool (JsonReader::*close)()) {
        if (ok) {
            if (!(this->*close)()) return false;
            ++depth_;
            return true;
        }
        if (error_at_ != unplaced) return false;
        std::string message = std::move(message_);
        (this->*close)();
        message_ = std::move(message);
        error_at_ = static_cast<std::size_t>(p_ - begin_);
        return false;
    }

    // Lowers the depth on entering a record, list or map at p_.
    bool enter() {
        if (--depth_ == 0) return fail(Syntax::RecursionLimit, p_ + 1);
        ++p_;
        return true;
    }

public:
    // ---- value readers, one per kind ------------------------------------------

    // The reader of a field's or element's kind, chosen by its type.
    template <class T>
    bool read_value(T& out) {
        if constexpr (std::is_same_v<T, Text>) {
            return read_json_text(out);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            return read_json_u16(out);
        } else if constexpr (std::is_same_v<T, bool>) {
            return read_json_flag(out);
        } else if constexpr (std::is_same_v<T, TextMap>) {
            return read_json_text_map(out);
        } else if constexpr (std::is_same_v<T, Policy>) {
            return read_json_pair(out);
        } else if constexpr (RecordType<T>) {
            return read_json_record(out);
        } else if constexpr (detail::is_optional<T>) {
            return read_json_optional(out);
        } else {
            static_assert(detail::is_vector<T>, "no JSON reader for this kind");
            return read_json_list(out);
        }
    }

    bool read_json_text(Text& out) {
        if (!at_value()) return false;
        if (*p_ != '"') return fail_type<Text>();
        std::string_view s;
        if (!parse_string(s)) return false;
        out.assign(s);
        return true;
    }

    bool read_json_u16(std::uint16_t& out) {
        if (!at_value()) return false;
        if (*p_ != '-' && !is_digit(*p_)) return fail_type<std::uint16_t>();
        Number n;
        if (!parse_number(n)) return false;
        if (n.kind == Number::Unsigned && n.u <= 0xFFFF) {
            out = static_cast<std::uint16_t>(n.u);
            return true;
        }
        return fail_u16(n);
    }
    [[gnu::cold, gnu::noinline]] bool fail_u16(const Number& n) {
        if (n.kind == Number::Float) return fail_here(invalid_type(describe_number(n), expecting::u16));
        return fail_here(invalid_value(describe_number(n), expecting::u16));
    }

    bool read_json_flag(bool& out) {
        if (!at_value()) return false;
        if (*p_ == 't') {
            out = true;
            return parse_ident("rue");
        }
        if (*p_ == 'f') {
            out = false;
            return parse_ident("alse");
        }
        return fail_type<bool>();
    }

    // null is no value; anything else is read by the inner reader.
    template <class T>
    bool read_json_optional(std::optional<T>& out) {
        skip_ws();
        if (p_ != end_ && *p_ == 'n') {
            out.reset();
            return parse_ident("ull");
        }
        out.emplace();
        return read_value(*out);
    }

    template <class T>
    bool read_json_list(std::vector<T>& out) {
        if (!at_value()) return false;
        if (*p_ != '[') return fail_type<std::vector<T>>();
        if (!enter()) return false;
        out.clear();
        ArrayElements elements(*this);
        for (;;) {
            out.emplace_back();
            ElementStep step = elements.next_element(out.back());
            if (step == ElementStep::Value) continue;
            if (step == ElementStep::Failed) return false;
            out.pop_back();
            break;
        }
        return finish(true, &JsonReader::close_array);
    }

    bool read_json_text_map(TextMap& out) {
        if (!at_value()) return false;
        if (*p_ != '{') return fail_type<TextMap>();
        if (!enter()) return false;
        corvane::UniqueKeyList map(out);
        ObjectEntries entries(*this);
        for (;;) {
            std::string_view k;
            KeyStep step = entries.next_key(k);
            if (step == KeyStep::End) break;
            if (step == KeyStep::Failed) return false;
            Text key(k);  // the value may reuse the scratch buffer
            Text value;
            if (!consume_colon() || !read_json_text(value)) return false;
            map.put(std::move(key), std::move(value));
        }
        return finish(true, &JsonReader::close_object);
    }

    // A policy: an array of its name and its lines, by place only.
    bool read_json_pair(Policy& out) {
        if (!at_value()) return false;
        if (*p_ != '[') return fail_type<Policy>();
        if (!enter()) return false;
        ArrayElements elements(*this);
        ElementStep step = elements.next_element(out.first);
        if (step == ElementStep::Failed) return false;
        if (step == ElementStep::Value) step = elements.next_element(out.second);
        if (step == ElementStep::Failed) return false;
        if (step == ElementStep::Ended) {
            fail_unplaced(invalid_length(elements.count(), expecting::pair));
            return finish(false, &JsonReader::close_array);
        }
        return finish(true, &JsonReader::close_array);
    }

    // A record (every record type's reader): an object in the keyed form, an
    // array in the positional form.
    template <RecordType R>
    bool read_json_record(R& out) {
        if (!at_value()) return false;
        if (*p_ == '{') {
            if (!enter()) return false;
            ObjectEntries entries(*this);
            return finish(read_keyed(entries, out), &JsonReader::close_object);
        }
        if (*p_ == '[') {
            if (!enter()) return false;
            ArrayElements elements(*this);
            return finish(read_positional(elements, out), &JsonReader::close_array);
        }
        return fail_type<R>();
    }

private:
    // The entries of an object whose "{" has been consumed.
    class ObjectEntries {
    public:
        explicit ObjectEntries(JsonReader& r) : r_(r) {}

        KeyStep next_key(std::string_view& key) {
            r_.skip_ws();
            if (r_.p_ == r_.end_) return failed(Syntax::EofObject, r_.end_);
            char c = *r_.p_;
            if (c == '}') return KeyStep::End;
            if (!first_) {
                if (c != ',') return failed(Syntax::ExpectedCommaOrBrace, r_.p_ + 1);
                ++r_.p_;
                r_.skip_ws();
                if (r_.p_ == r_.end_) return failed(Syntax::EofValue, r_.end_);
                if (*r_.p_ == '}') return failed(Syntax::TrailingComma, r_.p_ + 1);
            }
            if (*r_.p_ != '"') return failed(Syntax::KeyMustBeString, r_.p_ + 1);
            first_ = false;
            return r_.parse_string(key) ? KeyStep::Key : KeyStep::Failed;
        }
        template <class T>
        bool read_value(T& out) {
            return r_.consume_colon() && r_.read_value(out);
        }
        bool skip_value() { return r_.consume_colon() && r_.skip_json_value(); }
        void fail(std::string message) { r_.fail_unplaced(std::move(message)); }

    private:
        KeyStep failed(Syntax s, const char* at) {
            r_.fail(s, at);
            return KeyStep::Failed;
        }
        JsonReader& r_;
        bool first_ = true;
    };

    // The elements of an array whose "[" has been consumed. The "]" is left
    // for the closing check.
    class ArrayElements {
    public:
        explicit ArrayElements(JsonReader& r) : r_(r) {}

        template <class T>
        ElementStep next_element(T& out) {
            r_.skip_ws();
            if (r_.p_ == r_.end_) return failed(Syntax::EofList, r_.end_);
            if (*r_.p_ == ']') return ElementStep::Ended;
            if (count_ != 0) {
                if (*r_.p_ != ',') return failed(Syntax::ExpectedCommaOrBracket, r_.p_ + 1);
                ++r_.p_;
                r_.skip_ws();
                if (r_.p_ == r_.end_) return failed(Syntax::EofValue, r_.end_);
                if (*r_.p_ == ']') return failed(Syntax::TrailingComma, r_.p_ + 1);
            }
            ++count_;
            return r_.read_value(out) ? ElementStep::Value : ElementStep::Failed;
        }
        void fail(std::string message) { r_.fail_unplaced(std::move(message)); }
        std::size_t count() const { return count_; }

    private:
        ElementStep failed(Syntax s, const char* at) {
            r_.fail(s, at);
            return ElementStep::Failed;
        }
        JsonReader& r_;
        std::size_t count_ = 0;
    };

    int depth_ = max_depth;
};

}  // namespace
}  // namespace json

template <class R>
ReadResult<R> read_json_document(std::string_view text) {
    json::JsonReader reader(text);
    ReadResult<R> result;
    R record;
    if (reader.read_json_document(record)) {
        result.value.emplace(std::move(record));
    } else {
        result.error = reader.error_text();
    }
    return result;
}

#define VANTREL_INSTANTIATE(R) template ReadResult<R> read_json_document(std::string_view);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats