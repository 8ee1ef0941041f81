// The record logic every reader shares: a record is read either from
// key/value entries (the keyed form: a JSON object, a YAML mapping, a TOML
// table) or from a sequence of values in key order (the positional form: a
// JSON or TOML array). The key lists, required keys and reader defaults come
// from schema.hpp; the format supplies the sources below and its value
// readers, and places the errors.
//
// A format's entry source (keyed form) offers:
//   KeyStep next_key(std::string_view& key);
//       the next key as decoded text (valid until the value is read or
//       skipped), or End, or Failed once the source has recorded an error;
//   template <class T> bool read_value(T& out);
//       reads the current entry's value with the format's reader for T;
//       `out` holds the key's reader default and is overwritten;
//   bool skip_value();
//       consumes the current entry's value, whatever it is;
//   void fail(std::string message);
//       records an error of the record logic, not yet placed: the format
//       gives it its position, path or span on the way out (JSON: where the
//       record's closing check ends; YAML: the record node; TOML: the table).
// A format's element source (positional form) offers:
//   template <class T> ElementStep next_element(T& out);
//       reads the next value into `out`, or reports Ended (the rules do not
//       ask again after that), or Failed;
//   void fail(std::string message);
// Every function returns false (or Failed) after its source has recorded
// the error; the record read is then abandoned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/read_messages.hpp"
#include "formats/schema.hpp"
#include "records/records.hpp"

namespace vantrel::formats {

enum class KeyStep : std::uint8_t { Key, End, Failed };
enum class ElementStep : std::uint8_t { Value, Ended, Failed };

// Keyed form. `out` is reset to the reader defaults, then each listed key
// fills its field once; unlisted keys are skipped; a listed key seen twice
// fails before its second value is looked at; after the last entry the first
// absent required key (in key order) fails.
template <RecordType R, class Source>
bool read_keyed(Source& src, R& out) {
    static_assert(schema::field_count<R> <= 32, "slot mask holds 32 keys");
    out = schema::Schema<R>::reader_default();
    std::uint32_t filled = 0;
    for (;;) {
        std::string_view key;
        KeyStep step = src.next_key(key);
        if (step == KeyStep::End) break;
        if (step == KeyStep::Failed) return false;
        int pos = schema::match_key<R>(key);
        if (pos < 0) {
            if (!src.skip_value()) return false;
            continue;
        }
        std::uint32_t bit = std::uint32_t{1} << pos;
        bool ok = true;
        schema::visit_field<R>(static_cast<std::size_t>(pos), [&](const auto& fd) {
            if (filled & bit) {
                src.fail(duplicate_field(fd.key));
                ok = false;
            } else {
                ok = fd.read_into(out, [&](auto& slot) { return src.read_value(slot); });
            }
        });
        if (!ok) return false;
        filled |= bit;
    }
    bool ok = true;
    std::size_t pos = 0;
    schema::for_each_field<R>([&](const auto& fd) {
        if (ok && fd.required && !(filled & (std::uint32_t{1} << pos))) {
            src.fail(missing_field(fd.key));
            ok = false;
        }
        ++pos;
    });
    return ok;
}

// Positional form. `out` is reset to the reader defaults, then position P
// takes the P-th value. Once the sequence has ended, defaulted positions keep
// their defaults and the first required one fails with its position as the
// count. Values beyond the last key are the format's business.
template <RecordType R, class Source>
bool read_positional(Source& src, R& out) {
    out = schema::Schema<R>::reader_default();
    bool ok = true, ended = false;
    std::size_t pos = 0;
    schema::for_each_field<R>([&](const auto& fd) {
        if (!ok) return;
        if (!ended) {
            switch (fd.read_into(out, [&](auto& slot) { return src.next_element(slot); })) {
                case ElementStep::Value: ++pos; return;
                case ElementStep::Failed: ok = false; return;
                case ElementStep::Ended: ended = true; break;
            }
        }
        if (fd.required) {
            src.fail(invalid_length(pos, schema::expecting_struct_with_elements<R>()));
            ok = false;
        }
        ++pos;
    });
    return ok;
}

}  // namespace vantrel::formats
