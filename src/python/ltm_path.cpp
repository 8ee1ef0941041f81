// Object paths: the class LtmPath, and the readings of a stored path text
// (partition, name, route domain, port or service) that other classes share.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "python/classes.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/text.hpp"

namespace vantrel::py {

namespace path {

// A path the pattern cannot split, or one that names no partition, gives the fallback, which may
// itself be nullopt.
std::optional<std::string_view> partition_or(std::string_view path, std::optional<std::string_view> fallback) {
    auto m = corvane::match_ltm_path(path);
    if (m && m->partition) return m->partition;
    return fallback;
}

// Builds "/partition/rest". With partition "Common", both "Common/pool1" and "/Common/pool1" give
// "/Common/pool1": the leading slash is dropped, then the prefix "Common/" is stripped.
std::string full_path_or_error(std::string_view path, std::optional<std::string_view> fallback) {
    auto p = partition_or(path, fallback);
    // Raised when the path names no partition and no default is given.
    if (!p) throw_message("Invalid partition name!");
    std::string_view rest = path;
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    // An empty partition skips the stripping, since every text starts with it. The result is then
    // "//" followed by the path without its leading slashes.
    if (!p->empty()) {
        // The size check keeps rest[p->size()] in range. The loop strips repeated prefixes, so
        // "Common/Common/x" becomes "x".
        while (rest.size() > p->size() && rest.starts_with(*p) && rest[p->size()] == '/')
            rest.remove_prefix(p->size() + 1);
    }
    std::string out;
    // The extra 2 is for the two slashes.
    out.reserve(p->size() + rest.size() + 2);
    out += '/';
    out += *p;
    out += '/';
    out += rest;
    return out;
}

}  // namespace path

namespace {

// Four numbers 0 to 255 joined by ".", each without a leading zero.
bool is_dotted_quad(std::string_view s) {
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (s.empty() || s.front() != '.') return false;
            s.remove_prefix(1);
        }
        std::size_t n = 0;
        while (n < s.size() && n < 4 && s[n] >= '0' && s[n] <= '9') ++n;
        // Scanning stops at four digits, which is enough to reject any part longer than three.
        if (n == 0 || n > 3 || (n > 1 && s[0] == '0')) return false;
        unsigned value = 0;
        // This cannot fail: the n bytes are all digits, and at most 999 fits in unsigned.
        std::from_chars(s.data(), s.data() + n, value);
        if (value > 255) return false;
        s.remove_prefix(n);
    }
    return s.empty();
}

Ref optional_int(std::optional<std::uint16_t> v) {
    if (!v) return Ref::borrow(Py_None);
    return Ref::checked(PyLong_FromLong(*v));
}

constexpr const char* path_names[] = {"path"};
constexpr const char* default_partition_names[] = {"default_partition"};
constexpr Params ltm_path_new_params{"LtmPath", "__new__", path_names, 1};
// partition and full_path share one parameter, default_partition, which their docstrings show as
// defaulting to None.
constexpr Params partition_params{"LtmPath", "partition", default_partition_names, 0};
constexpr Params full_path_params{"LtmPath", "full_path", default_partition_names, 0};

LtmPath ltm_path_from_args(PyObject* const* args) { return LtmPath{trim_owned(arg_text(args[0], "path"))}; }

Ref ltm_path_val(const Object<LtmPath>& o) { return to_py_str(o.rec.text); }

// A text the pattern cannot split gives None here, not an error as in name. A service capture is
// mapped to its number by service_port.
Ref ltm_path_port(const Object<LtmPath>& o) {
    auto m = corvane::match_ltm_path(o.rec.text);
    if (!m) return optional_int(std::nullopt);
    // The captures are \d+, so never begin with the "+" that read_u16 allows;
    // digits outside ASCII give None.
    if (m->port) return optional_int(corvane::read_u16(*m->port));
    if (m->svc) return optional_int(corvane::service_port(*m->svc));
    return optional_int(std::nullopt);
}

Ref ltm_path_rd(const Object<LtmPath>& o) {
    auto m = corvane::match_ltm_path(o.rec.text);
    if (!m || !m->rd) return optional_int(std::nullopt);
    return optional_int(corvane::read_u16(*m->rd));
}

// default_partition may be None. The method returns None when neither the path nor the default
// gives a partition.
Ref ltm_path_partition(const Object<LtmPath>& o, PyObject* const* args) {
    auto p = path::partition_or(o.rec.text, arg_optional_text(args[0], "default_partition"));
    if (!p) return Ref::borrow(Py_None);
    return to_py_str(*p);
}

// The 48 extra bytes cover the two quotes and the fixed wording, so the appends do not reallocate.
[[noreturn, gnu::noinline, gnu::cold]] void throw_no_name(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 48);
    message.append("'").append(text).append("' is not an object path: it has no name part");
    throw_message(std::move(message));
}

// A text that the pattern cannot split has no name: that is the caller's
// input, so it is a RuntimeError, not an internal failure.
Ref ltm_path_name(const Object<LtmPath>& o) {
    auto m = corvane::match_ltm_path(o.rec.text);
    if (!m) throw_no_name(o.rec.text);
    return to_py_str(m->name);
}

Ref ltm_path_address(const Object<LtmPath>& o) {
    auto m = corvane::match_ltm_path(o.rec.text);
    if (!m || !is_dotted_quad(m->name)) return Ref::borrow(Py_None);
    return to_py_str(m->name);
}

// Unlike partition, a missing partition raises a RuntimeError here instead of returning None.
Ref ltm_path_full_path(const Object<LtmPath>& o, PyObject* const* args) {
    return to_py_str(path::full_path_or_error(o.rec.text, arg_optional_text(args[0], "default_partition")));
}

// len() is the size of the stored text, not a count of path parts. The guard returns -1 with an
// exception set on failure.
Py_ssize_t ltm_path_length(PyObject* self) noexcept {
    return guard<Py_ssize_t>(-1, [&] {
        auto& o = self_as<LtmPath>(self);
        SharedBorrow b(o);
        return static_cast<Py_ssize_t>(o.rec.text.size());
    });
}

// The text was trimmed on construction, so LtmPath("   ") is false.
int ltm_path_bool(PyObject* self) noexcept {
    return guard<int>(-1, [&] {
        auto& o = self_as<LtmPath>(self);
        SharedBorrow b(o);
        return o.rec.text.empty() ? 0 : 1;
    });
}

// == compares the texts of two paths; != negates Python's full == protocol;
// orderings are not supported.
PyObject* ltm_path_richcompare(PyObject* self, PyObject* other, int op) noexcept {
    return guard<PyObject*>(nullptr, [&]() -> PyObject* {
        // When == returns NotImplemented on both sides, Python falls back to identity. A path is
        // therefore != any non-path object other than itself.
        if (op == Py_NE) {
            Ref eq = Ref::checked(PyObject_RichCompare(self, other, Py_EQ));
            int truth = PyObject_IsTrue(eq.get());
            if (truth < 0) throw_error_already_set();
            return Py_NewRef(truth ? Py_False : Py_True);
        }
        // For <, <= and the other orderings both sides return NotImplemented, so Python raises
        // TypeError.
        if (op != Py_EQ || !PyObject_TypeCheck(other, type_object<LtmPath>())) Py_RETURN_NOTIMPLEMENTED;
        auto& a = self_as<LtmPath>(self);
        auto& b = self_as<LtmPath>(other);
        SharedBorrow ba(a);
        SharedBorrow bb(b);
        return Py_NewRef(a.rec.text == b.rec.text ? Py_True : Py_False);
    });
}

PyMethodDef* ltm_path_method_table() {
    static PyMethodDef table[] = {
        {"val", &method_noargs<LtmPath, ltm_path_val>, METH_NOARGS, "val($self)\n--\n\n"},
        {"port", &method_noargs<LtmPath, ltm_path_port>, METH_NOARGS, "port($self)\n--\n\n"},
        {"rd", &method_noargs<LtmPath, ltm_path_rd>, METH_NOARGS, "rd($self)\n--\n\n"},
        {"partition", as_method(&method_args<LtmPath, partition_params, ltm_path_partition>),
         METH_FASTCALL | METH_KEYWORDS, "partition($self, default_partition:str=None)\n--\n\n"},
        {"name", &method_noargs<LtmPath, ltm_path_name>, METH_NOARGS, "name($self)\n--\n\n"},
        {"address", &method_noargs<LtmPath, ltm_path_address>, METH_NOARGS, "address($self)\n--\n\n"},
        {"full_path", as_method(&method_args<LtmPath, full_path_params, ltm_path_full_path>),
         METH_FASTCALL | METH_KEYWORDS, "full_path($self, default_partition:str=None)\n--\n\n"},
        {},
    };
    return table;
}

// repr is the bare path text. With no str slot, str() falls back to repr.
const PyType_Slot ltm_path_slots[] = {
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<LtmPath, ltm_path_val>)},
    {Py_mp_length, reinterpret_cast<void*>(&ltm_path_length)},
    {Py_nb_bool, reinterpret_cast<void*>(&ltm_path_bool)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&ltm_path_richcompare)},
};

}  // namespace

PyTypeObject* Class<LtmPath>::create() noexcept {
    // No getset table: LtmPath exposes methods only, and unlike the record classes it has no
    // conversion methods.
    return make_type({qualified, name, "(path)", sizeof(Object<LtmPath>), &dealloc<LtmPath>,
                      &constructor<LtmPath, ltm_path_new_params, ltm_path_from_args>, nullptr, ltm_path_method_table(),
                      ltm_path_slots});
}

}  // namespace vantrel::py
