// Compact JSON for every record type: one object per record, keys in schema
// order, no white space between tokens. Texts are copied in runs between the
// few bytes that need an escape.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"

namespace vantrel::formats {
namespace {

// 1 for the bytes a JSON string must escape: the quotation mark, the reverse
// solidus and the controls below 0x20. Every other byte passes unchanged.
constexpr std::array<std::uint8_t, 256> kEscape = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = 1;
    t['"'] = 1;
    t['\\'] = 1;
    return t;
}();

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
    void value(const std::string& s) { string(s); }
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
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (!kEscape[c]) continue;
            out_.append(s.data() + run, i - run);
            run = i + 1;
            escape(c);
        }
        out_.append(s.data() + run, s.size() - run);
        out_.push_back('"');
    }

    void escape(unsigned char c) {
        char e = 0;
        switch (c) {
            case '"': e = '"'; break;
            case '\\': e = '\\'; break;
            case '\b': e = 'b'; break;
            case '\t': e = 't'; break;
            case '\n': e = 'n'; break;
            case '\f': e = 'f'; break;
            case '\r': e = 'r'; break;
            default: break;
        }
        if (e) {
            const char pair[2] = {'\\', e};
            out_.append(pair, 2);
            return;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out_.append(u, 6);
    }

    std::string& out_;
};

}  // namespace

template <class R>
void write_json(const R& rec, std::string& out) {
    JsonWriter(out).record(rec);
}

template void write_json(const Profile&, std::string&);
template void write_json(const Snat&, std::string&);
template void write_json(const Virtual&, std::string&);
template void write_json(const MemberFqdn&, std::string&);
template void write_json(const PoolMember&, std::string&);
template void write_json(const Pool&, std::string&);
template void write_json(const Partition&, std::string&);
template void write_json(const DataGroup&, std::string&);
template void write_json(const SnatPool&, std::string&);
template void write_json(const LTM&, std::string&);

}  // namespace vantrel::formats
