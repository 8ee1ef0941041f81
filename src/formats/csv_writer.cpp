// CSV for records flat enough for it: a header row of the written keys and
// one row of their values. A list, map or nested record among the written
// keys is refused while the header is built; a value row that comes out
// longer or shorter than the header (a "persist" with a default, which takes
// two fields under one column) is refused at its end.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"
#include "formats/text_buffer.hpp"

namespace vantrel::formats {
namespace {

// The bytes that make a field quoted.
constexpr kinds::ByteSet kNeedsQuotes = kinds::byte_set(",\"\r\n");

class CsvWriter {
public:
    explicit CsvWriter(TextBuffer& out) : out_(out) {}

    template <schema::Record R>
    bool write(const R& rec) {
        if (!header(rec)) return false;
        const std::size_t columns = fields_;
        end_row();
        schema::for_each_written(rec, [&](std::string_view, const auto& v) { row_value(v); });
        if (fields_ != columns) return false;
        end_row();
        return true;
    }

private:
    // Key names as fields; only scalar values and present optional values
    // (one column each, whatever they hold) get through.
    template <schema::Record R>
    bool header(const R& rec) {
        bool ok = true;
        schema::for_each_written(rec, [&](std::string_view key, const auto& v, auto optional) {
            if (!ok) return;
            using T = std::remove_cvref_t<decltype(v)>;
            constexpr bool scalar = std::is_same_v<T, Text> || std::is_same_v<T, std::uint16_t> ||
                                    std::is_same_v<T, bool>;
            if (!scalar && !decltype(optional)::value) {
                ok = false;
                return;
            }
            field(key);
        });
        return ok;
    }

    void row_value(const Text& s) { field(s); }
    void row_value(std::uint16_t n) {
        char buf[5];
        field(std::string_view(buf, kinds::u16_digits(n, buf)));
    }
    void row_value(bool b) { field(b ? "true" : "false"); }

    // Reached only for the present "persist" of a virtual server: its written
    // keys flattened into the row.
    template <schema::Record R>
    void row_value(const R& rec) {
        schema::for_each_written(rec, [&](std::string_view, const auto& v) { row_value(v); });
    }

    // Lists and maps never pass the header; nothing to write for them.
    template <class T>
    void row_value(const std::vector<T>&) {}

    void field(std::string_view s) {
        if (fields_ != 0) out_.put(',');
        ++fields_;
        bool quote = false;
        for (char c : s)
            if (kNeedsQuotes[static_cast<unsigned char>(c)]) {
                quote = true;
                break;
            }
        if (!quote) {
            out_.put_text(s);
            return;
        }
        out_.put('"');
        std::size_t run = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '"') continue;
            out_.put_text(s.substr(run, i + 1 - run));  // the quote, then its double
            run = i;
        }
        out_.put_text(s.substr(run));
        out_.put('"');
    }

    // A row of one empty field would be an empty line; it is written as "".
    void end_row() {
        if (out_.size() == row_start_) out_.put_ascii("\"\"");
        out_.put('\n');
        row_start_ = out_.size();
        fields_ = 0;
    }

    TextBuffer& out_;
    std::size_t fields_ = 0;
    std::size_t row_start_ = out_.size();
};

}  // namespace

template <class R>
bool write_csv(const R& rec, TextBuffer& out) {
    return CsvWriter(out).write(rec);
}

template <class R>
bool write_csv(const R& rec, std::string& out) {
    bool written = false;
    write_to_string(out, [&](TextBuffer& b) { written = write_csv(rec, b); });
    return written;
}

#define VANTREL_INSTANTIATE(R)                      \
    template bool write_csv(const R&, TextBuffer&); \
    template bool write_csv(const R&, std::string&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
