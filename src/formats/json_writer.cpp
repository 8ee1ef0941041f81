// Compact JSON for every record type: one object per record, keys in schema
// order, no white space between tokens. Texts are copied in runs between the
// few bytes that need an escape.
#include <cstdint>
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

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    template <schema::Record R>
    void record(const R& rec) {
        out_.push_back('{');
        bool first = true;
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            if (!first) out_.push_back(',');
            first = false;
            out_.push_back('"');
            out_.append(key);  // schema keys need no escape
            out_.append("\":", 2);
            value(v);
        });
        out_.push_back('}');
    }

private:
    void value(const Text& s) { string(s); }
    void value(std::uint16_t n) {
        char buf[5];
        out_.append(buf, kinds::u16_digits(n, buf));
    }
    void value(bool b) { out_.append(b ? "true" : "false"); }

    template <schema::Record R>
    void value(const R& rec) {
        record(rec);
    }

    template <class T>
    void value(const std::vector<T>& xs) {
        out_.push_back('[');
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i) out_.push_back(',');
            value(xs[i]);
        }
        out_.push_back(']');
    }

    void value(const Policy& p) {
        out_.push_back('[');
        string(p.first);
        out_.push_back(',');
        value(p.second);
        out_.push_back(']');
    }

    void value(const TextMap& m) {
        out_.push_back('{');
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i) out_.push_back(',');
            string(m[i].first);
            out_.push_back(':');
            string(m[i].second);
        }
        out_.push_back('}');
    }

    void string(std::string_view s) {
        out_.push_back('"');
        kinds::append_escaped(out_, s, kEscape, "0123456789abcdef");
        out_.push_back('"');
    }

    std::string& out_;
};

}  // namespace

template <class R>
void write_json(const R& rec, std::string& out) {
    JsonWriter(out).record(rec);
}

#define VANTREL_INSTANTIATE(R) template void write_json(const R&, std::string&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
