// Records as new Python dicts: the same keys, order and write rules as the
// text writers, with str, int, bool, list, tuple and dict objects in place of
// text. Every call builds new objects; the owning handles release whatever
// was built when a Python error (in practice only memory exhaustion) stops it.
#include "python/dict_writer.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"
#include "python/containers.hpp"

namespace vantrel::py {
namespace {

void set_item(const Ref& d, std::string_view key, const Ref& value) {
    Ref k = to_py_str(key);
    if (PyDict_SetItem(d.get(), k.get(), value.get()) != 0) throw_error_already_set();
}

class DictWriter {
public:
    template <schema::Record R>
    static Ref record(const R& rec) {
        Ref d = Ref::checked(PyDict_New());
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) { set_item(d, key, value(v)); });
        return d;
    }

private:
    static Ref value(const Text& s) { return to_py_str(s); }
    static Ref value(std::uint16_t n) { return Ref::checked(PyLong_FromLong(n)); }
    static Ref value(bool b) { return Ref::borrow(b ? Py_True : Py_False); }

    template <schema::Record R>
    static Ref value(const R& rec) {
        return record(rec);
    }

    // Records in a list become dicts; the rest take the attributes' forms.
    template <class T>
    static Ref value(const std::vector<T>& xs) {
        return to_py_list(xs, [](const T& x) { return value(x); });
    }
    static Ref value(const Policy& p) { return to_py_policy(p); }
    static Ref value(const TextMap& m) { return to_py_text_map(m); }
};

}  // namespace

template <class R>
Ref write_dict(const R& rec) {
    try {
        return DictWriter::record(rec);
    } catch (const ErrorAlreadySet&) {
        return Ref{};
    }
}

#define VANTREL_INSTANTIATE(R) template Ref write_dict(const R&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::py
