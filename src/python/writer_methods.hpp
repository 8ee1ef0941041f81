// The writer methods of every record class but Persistence: to_json,
// to_yaml, to_toml, try_to_csv and to_dict. Defined (and instantiated for
// the ten record types) in writer_methods.cpp.
#pragma once

#include <array>

#include "python/binding.hpp"

namespace vantrel::py {

template <class R>
PyObject* to_json_method(PyObject* self, PyObject* unused) noexcept;
template <class R>
PyObject* to_yaml_method(PyObject* self, PyObject* unused) noexcept;
template <class R>
PyObject* to_toml_method(PyObject* self, PyObject* unused) noexcept;
template <class R>
PyObject* try_to_csv_method(PyObject* self, PyObject* unused) noexcept;
template <class R>
PyObject* to_dict_method(PyObject* self, PyObject* unused) noexcept;

// The method-table entries, in this order.
template <class R>
inline constexpr std::array<PyMethodDef, 5> writer_methods{{
    {"to_json", &to_json_method<R>, METH_NOARGS, "to_json($self)\n--\n\n"},
    {"to_yaml", &to_yaml_method<R>, METH_NOARGS, "to_yaml($self)\n--\n\n"},
    {"to_toml", &to_toml_method<R>, METH_NOARGS, "to_toml($self)\n--\n\n"},
    {"try_to_csv", &try_to_csv_method<R>, METH_NOARGS, "try_to_csv($self)\n--\n\n"},
    {"to_dict", &to_dict_method<R>, METH_NOARGS, "to_dict($self)\n--\n\n"},
}};

}  // namespace vantrel::py
