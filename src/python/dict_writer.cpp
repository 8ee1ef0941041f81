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

namespace vantrel::py {
namespace {

Ref text(std::string_view s) {
    return Ref::checked(PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict"));
}

void set_item(const Ref& d, std::string_view key, const Ref& value) {
    Ref k = text(key);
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
    static Ref value(const Text& s) { return text(s); }
    static Ref value(std::uint16_t n) { return Ref::checked(PyLong_FromLong(n)); }
    static Ref value(bool b) { return Ref::borrow(b ? Py_True : Py_False); }

    template <schema::Record R>
    static Ref value(const R& rec) {
        return record(rec);
    }

    template <class T>
    static Ref value(const std::vector<T>& xs) {
        Ref list = Ref::checked(PyList_New(static_cast<Py_ssize_t>(xs.size())));
        // Unset slots are null, which the list's deallocation skips.
        for (std::size_t i = 0; i < xs.size(); ++i)
            PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), value(xs[i]).release());
        return list;
    }

    // A policy: a 2-tuple of its name and the list of its lines.
    static Ref value(const Policy& p) {
        Ref name = text(p.first);
        Ref lines = value(p.second);
        Ref pair = Ref::checked(PyTuple_New(2));
        PyTuple_SET_ITEM(pair.get(), 0, name.release());
        PyTuple_SET_ITEM(pair.get(), 1, lines.release());
        return pair;
    }

    static Ref value(const TextMap& m) {
        Ref d = Ref::checked(PyDict_New());
        for (const auto& [k, v] : m) {
            Ref key = text(k);
            Ref val = text(v);
            if (PyDict_SetItem(d.get(), key.get(), val.get()) != 0) throw_error_already_set();
        }
        return d;
    }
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
