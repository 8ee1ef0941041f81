// The body shared by the JSON, YAML and TOML reader harnesses. The first
// byte picks the record type, the rest is the text. A text that reads as a
// record is written with every text writer that is built; each JSON, YAML
// and TOML text written is read back with its own reader and must give the
// same record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/unicode.hpp"
#include "formats/formats.hpp"
#include "formats/schema.hpp"
#include "fuzz_support.hpp"

namespace vantrel_fuzz {

namespace fmt = vantrel::formats;
namespace schema = vantrel::schema;

// What a record reads back as once written: every key that the writers
// write comes back as it was, every key they leave out comes back as the
// reader's default.
template <class T>
T expected_back(const T& v);

template <class T>
T expected_value(const T& v) {
    if constexpr (schema::Record<T>) {
        return expected_back(v);
    } else if constexpr (requires { v.has_value(); }) {
        return v ? T(expected_value(*v)) : T();
    } else if constexpr (requires { v.begin(); typename T::value_type; } && !std::is_same_v<T, std::string>) {
        T out;
        for (const auto& e : v) out.push_back(expected_value(e));
        return out;
    } else {
        return v;
    }
}

template <class T>
T expected_back(const T& rec) {
    T out = rec;
    const T def = schema::Schema<T>::reader_default();
    schema::for_each_field<T>([&](const auto& fd) {
        if (schema::is_written(fd, rec)) {
            fd.set(out, expected_value(fd.get(rec)));
        } else {
            fd.set(out, fd.get(def));
        }
    });
    return out;
}

enum class Format { Json, Yaml, Toml };

template <class R>
fmt::ReadResult<R> read_as(Format f, std::string_view text) {
    switch (f) {
#if VANTREL_FUZZ_JSON_READER
        case Format::Json: return fmt::read_json_document<R>(text);
#endif
#if VANTREL_FUZZ_YAML_READER
        case Format::Yaml: return fmt::read_yaml<R>(text);
#endif
#if VANTREL_FUZZ_TOML_READER
        case Format::Toml: return fmt::read_toml<R>(text);
#endif
        default: fail("reader not built");
    }
}

// Writes `rec` as `f` and reads it back, expecting what the schema says;
// false when that writer or that reader is not built.
template <class R>
bool round_trip(Format f, const R& rec, const char* what) {
    std::string out;
    switch (f) {
        case Format::Json:
#if VANTREL_FUZZ_JSON_WRITER && VANTREL_FUZZ_JSON_READER
            fmt::write_json(rec, out);
            break;
#else
            return false;
#endif
        case Format::Yaml:
#if VANTREL_FUZZ_YAML_WRITER && VANTREL_FUZZ_YAML_READER
            fmt::write_yaml(rec, out);
            break;
#else
            return false;
#endif
        case Format::Toml:
#if VANTREL_FUZZ_TOML_WRITER && VANTREL_FUZZ_TOML_READER
            fmt::write_toml(rec, out);
            break;
#else
            return false;
#endif
    }
    auto back = read_as<R>(f, out);
    if (!back.value) {
        std::fprintf(stderr, "written text:\n%s\nerror: %s\n", out.c_str(), back.error.c_str());
        fail(what);
    }
    if (!(*back.value == expected_back(rec))) {
        std::fprintf(stderr, "written text:\n%s\n", out.c_str());
        fail(what);
    }
    return true;
}

// Text from Python is always valid UTF-8 (the bindings encode str), so only
// such text must give records that survive a round trip; any other text must
// still be read safely.
inline bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = corvane::decode_well_formed_utf8(s.substr(i)).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

template <class R>
void run_record(Format f, std::string_view text) {
    auto r = read_as<R>(f, text);
    if (!r.value) {
        check(!r.error.empty(), "a reader error without a message");
        return;
    }
    if (!valid_utf8(text)) return;
    const R& rec = *r.value;
    round_trip(Format::Json, rec, "the JSON written does not read back as the same record");
    round_trip(Format::Yaml, rec, "the YAML written does not read back as the same record");
    round_trip(Format::Toml, rec, "the TOML written does not read back as the same record");
#if VANTREL_FUZZ_CSV_WRITER
    std::string csv;
    (void)fmt::write_csv(rec, csv);
#endif
}

inline void run_reader(Format f, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::string_view text = as_text(data + 1, size - 1);
    switch (data[0] % 10) {
        case 0: return run_record<vantrel::LTM>(f, text);
        case 1: return run_record<vantrel::Virtual>(f, text);
        case 2: return run_record<vantrel::Pool>(f, text);
        case 3: return run_record<vantrel::PoolMember>(f, text);
        case 4: return run_record<vantrel::MemberFqdn>(f, text);
        case 5: return run_record<vantrel::Partition>(f, text);
        case 6: return run_record<vantrel::DataGroup>(f, text);
        case 7: return run_record<vantrel::SnatPool>(f, text);
        case 8: return run_record<vantrel::Profile>(f, text);
        default: return run_record<vantrel::Snat>(f, text);
    }
}

}  // namespace vantrel_fuzz
