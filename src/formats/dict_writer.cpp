// Records as new Python dicts: the same keys, order and write rules as the
// text writers, with str, int, bool, list, tuple and dict objects in place of
// text. Every call builds new objects; a Python error while building (in
// practice only memory exhaustion) releases what was built and returns null.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/formats.hpp"
#include "formats/kinds.hpp"
#include "formats/schema.hpp"

namespace vantrel::formats {
namespace {

PyObject* text(std::string_view s) {
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict");
}

// Sets d[key] = value and drops the caller's reference to `value`.
bool set_item(PyObject* d, std::string_view key, PyObject* value) {
    if (!value) return false;
    PyObject* k = text(key);
    if (!k) {
        Py_DECREF(value);
        return false;
    }
    int rc = PyDict_SetItem(d, k, value);
    Py_DECREF(k);
    Py_DECREF(value);
    return rc == 0;
}

class DictWriter {
public:
    template <schema::Record R>
    static PyObject* record(const R& rec) {
        PyObject* d = PyDict_New();
        if (!d) return nullptr;
        bool ok = true;
        schema::for_each_written(rec, [&](std::string_view key, const auto& v) {
            if (ok) ok = set_item(d, key, value(v));
        });
        if (!ok) {
            Py_DECREF(d);
            return nullptr;
        }
        return d;
    }

private:
    static PyObject* value(const std::string& s) { return text(s); }
    static PyObject* value(std::uint16_t n) { return PyLong_FromLong(n); }
    static PyObject* value(bool b) { return Py_NewRef(b ? Py_True : Py_False); }

    template <schema::Record R>
    static PyObject* value(const R& rec) {
        return record(rec);
    }

    template <class T>
    static PyObject* value(const std::vector<T>& xs) {
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(xs.size()));
        if (!list) return nullptr;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            PyObject* item = value(xs[i]);
            if (!item) {
                Py_DECREF(list);  // unset slots are null and skipped
                return nullptr;
            }
            PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
        }
        return list;
    }

    // A policy: a 2-tuple of its name and the list of its lines.
    static PyObject* value(const Policy& p) {
        PyObject* name = text(p.first);
        if (!name) return nullptr;
        PyObject* lines = value(p.second);
        if (!lines) {
            Py_DECREF(name);
            return nullptr;
        }
        PyObject* pair = PyTuple_New(2);
        if (!pair) {
            Py_DECREF(name);
            Py_DECREF(lines);
            return nullptr;
        }
        PyTuple_SET_ITEM(pair, 0, name);
        PyTuple_SET_ITEM(pair, 1, lines);
        return pair;
    }

    static PyObject* value(const TextMap& m) {
        PyObject* d = PyDict_New();
        if (!d) return nullptr;
        for (const auto& [k, v] : m) {
            PyObject* key = text(k);
            PyObject* val = key ? text(v) : nullptr;
            int rc = val ? PyDict_SetItem(d, key, val) : -1;
            Py_XDECREF(key);
            Py_XDECREF(val);
            if (rc != 0) {
                Py_DECREF(d);
                return nullptr;
            }
        }
        return d;
    }
};

}  // namespace

template <class R>
PyObject* write_dict(const R& rec) {
    return DictWriter::record(rec);
}

#define VANTREL_INSTANTIATE(R) template PyObject* write_dict(const R&);
VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_INSTANTIATE)
#undef VANTREL_INSTANTIATE

}  // namespace vantrel::formats
