// Entry points of the writers and readers, as the bindings call them. Each is
// defined (and explicitly instantiated for every record type that has
// conversion methods) in the format's own source file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/text_buffer.hpp"
#include "records/records.hpp"

// Calls X(R) for each record type that has conversion methods: every record
// type but Persistence, which is written and read only inside a Virtual.
#define VANTREL_FOR_EACH_CONVERTIBLE(X) \
    X(Profile)                          \
    X(Snat)                             \
    X(Virtual)                          \
    X(MemberFqdn)                       \
    X(PoolMember)                       \
    X(Pool)                             \
    X(Partition)                        \
    X(DataGroup)                        \
    X(SnatPool)                         \
    X(LTM)

namespace vantrel::formats {

// Writers append the record's serialised text to `out` (UTF-8).
template <class R>
void write_json(const R& rec, TextBuffer& out);
template <class R>
void write_yaml(const R& rec, TextBuffer& out);
template <class R>
void write_toml(const R& rec, TextBuffer& out);

// The same, appended to a std::string (tests and tools).
template <class R>
void write_json(const R& rec, std::string& out);
template <class R>
void write_yaml(const R& rec, std::string& out);
template <class R>
void write_toml(const R& rec, std::string& out);
// A header row and one value row; false (with `out` in any state) when the
// record cannot be written as CSV.
template <class R>
bool write_csv(const R& rec, TextBuffer& out);
template <class R>
bool write_csv(const R& rec, std::string& out);

// A reader's outcome: the record, or the complete error text for the caller
// to raise as it stands.
template <class R>
struct ReadResult {
    std::optional<R> value;
    std::string error;
};

template <class R>
ReadResult<R> read_json_document(std::string_view text);
template <class R>
ReadResult<R> read_yaml(std::string_view text);
template <class R>
ReadResult<R> read_toml(std::string_view text);

}  // namespace vantrel::formats
