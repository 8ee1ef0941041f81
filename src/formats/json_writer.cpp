// Compact JSON for every record type: one object per record, keys in schema
// order, no white space between tokens. Texts are copied in runs between the
// few bytes that need an escape.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"

namespace vantrel::formats {
namespace {

// The bytes a JSON string must escape: the quotation mark, the reverse
// solidus and the controls below 0x20. Every other byte passes unchanged.
constexpr kinds::ByteSet kEscape = kinds::byte_set("\"\\", true);
static_assert(kinds::scan_covers(kEscape));

class JsonWriter {
public:
    explicit JsonWriter(TextBuffer& out) : out_(out) {}

    template <schema::Record R>
    void record(const R& rec) {
        out_.put('{');
        bool first = true;
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            // ,"key": in one piece; schema keys need no escape
            out_.reserve(key.size() + 4);
            char* d = out_.cursor();
            if (!first) *d++ = ',';
            first = false;
            *d++ = '"';
            std::memcpy(d, key.data(), key.size());
            d += key.size();
            *d++ = '"';
            *d++ = ':';
            out_.commit(d);
            value(v);
        });
        out_.put('}');
    }

private:
    void value(const Text& s) { string(s); }
    void value(std::uint16_t n) {
        out_.reserve(5);
        out_.commit(out_.cursor() + kinds::u16_digits(n, out_.cursor()));
    }
    void value(bool b) { out_.put_ascii(b ? "true" : "false"); }

    template <schema::Record R>
    void value(const R& rec) {
        record(rec);
    }

    template <class T>
    void value(const std::vector<T>& xs) {
        out_.put('[');
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i) out_.put(',');
            value(xs[i]);
        }
        out_.put(']');
    }

    void value(const Policy& p) {
        out_.put('[');
        string(p.first);
        out_.put(',');
        value(p.second);
        out_.put(']');
    }

    void value(const TextMap& m) {
        out_.put('{');
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i) out_.put(',');
            string(m[i].first);
            out_.put(':');
            string(m[i].second);
        }
        out_.put('}');
    }

    void string(std::string_view s) {
        out_.put('"');
        kinds::write_escaped(out_, s, kEscape, "0123456789abcdef");
        out_.put('"');
    }

    TextBuffer& out_;
};

}  // namespace

template <class R>
void write_json(const R& rec, TextBuffer& out) {
    JsonWriter(out).record(rec);
}

template <class R>
void write_json(const R& rec, std::string& out) {
    write_to_string(out, [&](TextBuffer& b) { write_json(rec, b); });
}

#define VANTREL_INSTANTIATE(R) \
    template void write_json(const R&, TextBuffer&); \
    template void write_json(const R&, std::string&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
