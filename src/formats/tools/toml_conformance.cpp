// Runs the TOML 1.0.0 cases of the public toml-test suite through the TOML
// parser: every valid case must decode to the tagged JSON beside it, every
// invalid case must be refused. Exits 77 (skipped) when the suite is absent.
//
//   toml_conformance [suite-dir]     (default: <project>/../shared/data/toml-test)
//   toml_conformance --decode FILE   prints FILE's document as tagged JSON
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/toml_document.hpp"
#include "formats/utf8.hpp"

namespace fs = std::filesystem;
using vantrel::toml::DatetimeKind;
using vantrel::toml::Item;
using vantrel::toml::Kind;

namespace {

// ---- a minimal JSON reader for the expected files (objects, arrays, strings) ----

struct Json {
    // Other stands for any value this reader does not model, such as numbers, booleans or null.
    // value() also marks the read as failed on those, so a good read yields only the three modeled
    // shapes.
    enum class Type { Object, Array, String, Other } type = Type::Other;
    // Keyed by member name; a repeated key keeps its last value, since value() assigns through
    // operator[].
    std::map<std::string, Json> object;
    std::vector<Json> array;
    std::string string;
};

// Recursive-descent reader over s, with p as the cursor. It records trouble only in ok, and passes
// over ':' and the closing brackets by position.
struct JsonReader {
    std::string_view s;
    std::size_t p = 0;
    // Turns false when a value starts past the end or with a character other than '{', '[' or '"';
    // main then reports the expected file as unreadable.
    bool ok = true;

    void ws() {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\n' || s[p] == '\r' || s[p] == '\t')) ++p;
    }
    // Folds up to four hex digits into a code unit, lower-casing letters by setting bit 0x20, so
    // "00E9" and "00e9" both give 0xE9. It stops early at the end of the input.
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4 && p < s.size(); ++k, ++p) {
            char c = s[p];
            v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    }
    std::string str() {
        std::string out;
        ++p;
        while (p < s.size() && s[p] != '"') {
            if (s[p] != '\\') {
                out += s[p++];
                continue;
            }
            ++p;
            char c = s[p++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && s.substr(p, 2) == "\\u") {
                        p += 2;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    vantrel::formats::append_utf8(out, cp);
                    break;
                }
                // Covers the escapes whose character is itself, such as \" and \\.
                default: out += c;
            }
        }
        ++p;
        return out;
    }
    // Reads one value at p after leading whitespace and leaves p just after it; nested objects and
    // arrays are read through recursive calls.
    Json value() {
        Json j;
        ws();
        if (p >= s.size()) {
            ok = false;
            return j;
        }
        if (s[p] == '{') {
            j.type = Json::Type::Object;
            ++p;
            ws();
            if (s[p] == '}') {
                ++p;
                return j;
            }
            for (;;) {
                ws();
                std::string k = str();
                ws();
                ++p;  // ':'
                j.object[k] = value();
                ws();
                // A comma means another member follows; anything else is taken as the closing
                // brace.
                if (p < s.size() && s[p] == ',') {
                    ++p;
                    continue;
                }
                ++p;  // '}'
                return j;
            }
        }
        if (s[p] == '[') {
            j.type = Json::Type::Array;
            ++p;
            ws();
            if (s[p] == ']') {
                ++p;
                return j;
            }
            for (;;) {
                j.array.push_back(value());
                ws();
                if (p < s.size() && s[p] == ',') {
                    ++p;
                    continue;
                }
                ++p;  // ']'
                return j;
            }
        }
        if (s[p] == '"') {
            j.type = Json::Type::String;
            j.string = str();
            return j;
        }
        // Numbers, true, false and null land here, so an expected file holding any of them reads
        // as failed.
        ok = false;
        return j;
    }
};

// ---- comparing a decoded item with its tagged JSON ----

const char* tag_of(const Item& it) {
    // Maps each scalar kind to the type name used in the suite's tagged JSON; every other kind
    // gets "?".
    switch (it.kind) {
        case Kind::String: return "string";
        case Kind::Integer: return "integer";
        case Kind::Float: return "float";
        case Kind::Boolean: return "bool";
        // Datetimes split by the parts they carry: with an offset, local date and time, date only,
        // or time only.
        case Kind::Datetime:
            switch (it.datetime_kind) {
                case DatetimeKind::OffsetDateTime: return "datetime";
                case DatetimeKind::LocalDateTime: return "datetime-local";
                case DatetimeKind::LocalDate: return "date-local";
                case DatetimeKind::LocalTime: return "time-local";
            }
            break;
        default: break;
    }
    return "?";
}

// Datetimes compare by value: upper-case T and Z, fraction without trailing zeros.
std::string normal_datetime(std::string t) {
    // Both sides pass through here, so a lower-case t or z, or a space between date and time,
    // still matches: "1979-05-27 07:32:00.500z" becomes "1979-05-27T07:32:00.5Z".
    for (char& c : t) {
        if (c == 't' || c == ' ') c = 'T';
        if (c == 'z') c = 'Z';
    }
    auto dot = t.find('.');
    if (dot != std::string::npos) {
        // e ends the fraction digits and last backs over their trailing zeros; for ".500" that
        // erases "00".
        auto e = dot + 1;
        while (e < t.size() && t[e] >= '0' && t[e] <= '9') ++e;
        auto last = e;
        while (last > dot + 1 && t[last - 1] == '0') --last;
        // An all-zero fraction loses its dot too: "07:32:00.000" becomes "07:32:00".
        t.erase(last == dot + 1 ? dot : last, e - (last == dot + 1 ? dot : last));
    }
    return t;
}

bool same_float(double got, const std::string& want) {
    // Special values match by kind alone, so a NaN of either sign equals any nan spelling.
    if (want == "nan" || want == "+nan" || want == "-nan") return std::isnan(got);
    if (want == "inf" || want == "+inf") return got == INFINITY;
    if (want == "-inf") return got == -INFINITY;
    std::string w = want;
    bool neg = !w.empty() && w[0] == '-';
    // The sign is stripped and reapplied because std::from_chars takes no leading '+'. Reapplying
    // it by negation keeps "-0.0" as negative zero.
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.erase(0, 1);
    double d = 0;
    std::from_chars(w.data(), w.data() + w.size(), d);
    if (neg) d = -d;
    // Equal values must also agree in sign bit, so 0.0 decoded against "-0.0" fails even though
    // 0.0 == -0.0.
    return got == d && std::signbit(got) == std::signbit(d);
}

// Walks the decoded item and the expected JSON together, depth first. path grows by ".key" and
// "[i]", so why names the first differing spot, such as ".a.b[2]: length differs".
bool same(const Item& it, const Json& j, const std::string& path, std::string& why) {
    auto bad = [&](const std::string& what) {
        why = path + ": " + what;
        return false;
    };
    if (it.kind == Kind::Table || it.kind == Kind::InlineTable) {
        if (j.type != Json::Type::Object) return bad("table where JSON has no object");
        // An expected object shaped like a tagged scalar (string "type" plus "value" and nothing
        // else) means a scalar was wanted here. A table with exactly two entries is let through,
        // since it may really hold keys named type and value, and is then checked key by key.
        if (j.object.count("type") && j.object.count("value") && j.object.size() == 2 &&
            j.object.at("type").type == Json::Type::String && it.entries.size() != 2)
            return bad("table where a scalar is expected");
        if (it.entries.size() != j.object.size()) return bad("key count differs");
        // Every decoded key must exist in the JSON; with the counts already equal, this leaves no
        // expected key unmatched as long as the decoded keys are distinct.
        for (const auto& e : it.entries) {
            std::string key(e.key);
            auto f = j.object.find(key);
            if (f == j.object.end()) return bad("unexpected key " + key);
            if (!same(e.value, f->second, path + "." + key, why)) return false;
        }
        return true;
    }
    if (it.kind == Kind::Array || it.kind == Kind::ArrayOfTables) {
        if (j.type != Json::Type::Array) return bad("array where JSON has no array");
        if (it.elements.size() != j.array.size()) return bad("length differs");
        for (std::size_t i = 0; i < it.elements.size(); ++i)
            if (!same(it.elements[i], j.array[i], path + "[" + std::to_string(i) + "]", why)) return false;
        return true;
    }
    // From here the item is a scalar and must face an object holding "type" and "value".
    if (j.type != Json::Type::Object || !j.object.count("type") || !j.object.count("value"))
        return bad("scalar where JSON has no tagged value");
    const std::string& type = j.object.at("type").string;
    const std::string& value = j.object.at("value").string;
    // The tag is compared before the value, so a float 1.0 against an expected integer reports the
    // type, not the number.
    if (type != tag_of(it)) return bad("type " + std::string(tag_of(it)) + " instead of " + type);
    switch (it.kind) {
        case Kind::String:
            if (it.text != value) return bad("string differs: " + std::string(it.text));
            return true;
        case Kind::Integer:
            // Integers compare as decimal text, so a TOML 0x10 decodes to 16 and must meet "16".
            if (std::to_string(it.integer) != value) return bad("integer differs: " + std::to_string(it.integer));
            return true;
        case Kind::Float:
            if (!same_float(it.number, value)) return bad("float differs");
            return true;
        case Kind::Boolean:
            if ((it.boolean ? "true" : "false") != value) return bad("bool differs");
            return true;
        case Kind::Datetime:
            // Both sides are normalized, since the suite may spell the same instant with a space,
            // lower-case letters or trailing fraction zeros.
            if (normal_datetime(std::string(it.text)) != normal_datetime(value))
                return bad("datetime differs: " + std::string(it.text));
            return true;
        default: return bad("unexpected kind");
    }
}

// ---- printing a document as tagged JSON (for --decode) ----

void print_json_string(std::ostream& os, std::string_view s) {
    os << '"';
    // Only the quote, the backslash and control bytes are escaped; bytes from 0x80 up pass through
    // unchanged, so UTF-8 text stays UTF-8.
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            os << '\\' << c;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            os << buf;
        } else {
            os << c;
        }
    }
    os << '"';
}

// Writes the item in the shape same() reads: tables as objects, arrays as arrays, and each scalar
// as {"type":...,"value":"..."} with its value always a string.
void print(std::ostream& os, const Item& it) {
    if (it.kind == Kind::Table || it.kind == Kind::InlineTable) {
        os << '{';
        bool first = true;
        for (const auto& e : it.entries) {
            if (!first) os << ',';
            first = false;
            print_json_string(os, e.key);
            os << ':';
            print(os, e.value);
        }
        os << '}';
        return;
    }
    if (it.kind == Kind::Array || it.kind == Kind::ArrayOfTables) {
        os << '[';
        for (std::size_t i = 0; i < it.elements.size(); ++i) {
            if (i) os << ',';
            print(os, it.elements[i]);
        }
        os << ']';
        return;
    }
    std::string value;
    switch (it.kind) {
        case Kind::String: value = it.text; break;
        case Kind::Integer: value = std::to_string(it.integer); break;
        case Kind::Float: {
            // Non-finite floats use the suite's spellings; a NaN's sign is not kept.
            if (std::isnan(it.number)) {
                value = "nan";
            } else if (std::isinf(it.number)) {
                value = it.number < 0 ? "-inf" : "inf";
            } else {
                char buf[64];
                // std::to_chars without a precision writes the shortest text that reads back to
                // the same double, such as "0.1" for 0.1.
                auto r = std::to_chars(buf, buf + sizeof buf, it.number);
                value.assign(buf, r.ptr);
            }
            break;
        }
        case Kind::Boolean: value = it.boolean ? "true" : "false"; break;
        case Kind::Datetime: value = it.text; break;
        default: break;
    }
    os << "{\"type\":\"" << tag_of(it) << "\",\"value\":";
    print_json_string(os, value);
    os << '}';
}

std::string slurp(const fs::path& p) {
    // Binary mode keeps line endings unchanged on their way to the parser.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

// Either decodes one file for inspection or runs the whole suite. The exit code is 0 when all
// cases pass, 1 on any failure, and 77 when the suite is not found.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--decode") {
        std::string text = slurp(argv[2]);
        auto out = vantrel::toml::parse_toml(text);
        // A refused document is reported by byte offset and message, with exit code 1.
        if (out.error) {
            std::cerr << "offset " << out.error->offset << ": " << out.error->message << "\n";
            return 1;
        }
        print(std::cout, out.root);
        std::cout << "\n";
        return 0;
    }
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VANTREL_SOURCE_DIR) / ".." / "shared" / "data" / "toml-test";
    // The list names each case relative to dir, one per line; its absence is what marks the suite
    // as missing.
    fs::path list = dir / "files-toml-1.0.0";
    if (!fs::exists(list)) {
        std::cout << "skipped: the toml-test suite is not at " << dir.string() << "\n";
        return 77;
    }
    std::ifstream names(list);
    std::string name;
    int valid = 0, invalid = 0, failed = 0;
    while (std::getline(names, name)) {
        // Only .toml entries are cases; their .json partners are found by name below.
        if (name.size() < 5 || name.substr(name.size() - 5) != ".toml") continue;
        std::string text = slurp(dir / name);
        auto out = vantrel::toml::parse_toml(text);
        // A case is valid or invalid by its directory prefix; a name under neither is parsed but
        // not counted.
        if (name.rfind("valid/", 0) == 0) {
            ++valid;
            if (out.error) {
                ++failed;
                std::cout << "FAIL " << name << ": refused at offset " << out.error->offset << ": "
                          << out.error->message << "\n";
                continue;
            }
            // valid/x.toml expects its decoding in valid/x.json.
            std::string json_name = name.substr(0, name.size() - 5) + ".json";
            std::string json_text = slurp(dir / json_name);
            JsonReader jr{json_text};
            Json expected = jr.value();
            std::string why;
            // The check on jr.ok comes first, so same() runs only on a readable expected file.
            if (!jr.ok || !same(out.root, expected, "", why)) {
                ++failed;
                std::cout << "FAIL " << name << ": " << (jr.ok ? why : "unreadable expected JSON") << "\n";
            }
        } else if (name.rfind("invalid/", 0) == 0) {
            ++invalid;
            // An invalid case fails only when the parser accepts it; the error text is not
            // checked.
            if (!out.error) {
                ++failed;
                std::cout << "FAIL " << name << ": accepted\n";
            }
        }
    }
    std::cout << valid << " valid and " << invalid << " invalid cases, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
