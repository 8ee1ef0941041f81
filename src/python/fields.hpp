// Field kinds at the Python boundary: one converter per C++ field type (text,
// optional text, 16-bit number, flag, lists, nested records, text map, policy
// pair), and the getter/setter templates that build a class's attribute table
// from member pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "python/binding.hpp"
// Every class must be known before a record's converter is chosen.
#include "python/classes.hpp"
#include "python/containers.hpp"
#include "records/records.hpp"

namespace vantrel::py {

// The UTF-8 text of a str (or subclass); lives as long as the object.
std::string_view text_view(PyObject* value);
// Fixed refusal of a str given for a list field.
[[noreturn]] void throw_str_for_list();
[[noreturn]] void throw_cannot_delete();
[[noreturn]] void throw_out_of_range();

// Calls f(item) for every item of a list-like value: a str is refused, the
// value must pass the sequence test and is then iterated.
template <class F>
void for_each_item(PyObject* seq, F&& f) {
    if (PyUnicode_Check(seq)) throw_str_for_list();
    if (!PySequence_Check(seq)) throw_conversion_error(seq, "Sequence");
    Ref it = Ref::checked(PyObject_GetIter(seq));
    while (Ref item = Ref::steal(PyIter_Next(it.get()))) f(item.get());
    if (PyErr_Occurred()) throw_error_already_set();
}

inline Py_ssize_t size_hint(PyObject* seq) noexcept {
    if (PyList_CheckExact(seq)) return PyList_GET_SIZE(seq);
    if (PyTuple_CheckExact(seq)) return PyTuple_GET_SIZE(seq);
    return 0;
}

template <class T>
struct Conv;

template <>
struct Conv<Text> {
    static Ref to_py(const Text& s) { return to_py_str(s); }
    static Text from_py(PyObject* v) { return Text(text_view(v)); }
};

template <class T>
struct Conv<std::optional<T>> {
    static Ref to_py(const std::optional<T>& v) {
        if (!v) return Ref::borrow(Py_None);
        return Conv<T>::to_py(*v);
    }
    static std::optional<T> from_py(PyObject* v) {
        if (v == Py_None) return std::nullopt;
        return Conv<T>::from_py(v);
    }
};

template <>
struct Conv<std::uint16_t> {
    static Ref to_py(std::uint16_t v) { return Ref::checked(PyLong_FromLong(v)); }
    static std::uint16_t from_py(PyObject* v) {
        Ref index = Ref::checked(PyNumber_Index(v));
        long n = PyLong_AsLong(index.get());
        if (n == -1 && PyErr_Occurred()) throw_error_already_set();
        if (n < 0 || n > 0xFFFF) throw_out_of_range();
        return static_cast<std::uint16_t>(n);
    }
};

template <>
struct Conv<bool> {
    static Ref to_py(bool v) { return Ref::borrow(v ? Py_True : Py_False); }
    static bool from_py(PyObject* v) {
        if (!PyBool_Check(v)) throw_conversion_error(v, "PyBool");
        return v == Py_True;
    }
};

// A record of one of the module's classes: a new object on reading, a copy
// of the given object's record on assignment.
template <HasClass R>
struct Conv<R> {
    static Ref to_py(const R& v) { return to_python<R>(v); }
    static R from_py(PyObject* v) { return from_python<R>(v); }
};

template <class T>
struct Conv<std::vector<T>> {
    static Ref to_py(const std::vector<T>& v) {
        return to_py_list(v, [](const T& x) { return Conv<T>::to_py(x); });
    }
    static std::vector<T> from_py(PyObject* v) {
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(size_hint(v)));
        for_each_item(v, [&](PyObject* item) { out.push_back(Conv<T>::from_py(item)); });
        return out;
    }
};

// A data group's records: a dict of str to str.
template <>
struct Conv<TextMap> {
    static Ref to_py(const TextMap& m) { return to_py_text_map(m); }
    static TextMap from_py(PyObject* v);
};

// A policy: a tuple of its name and a list of its lines.
template <>
struct Conv<Policy> {
    static Ref to_py(const Policy& p) { return to_py_policy(p); }
    static Policy from_py(PyObject* v);
};

// ---- attributes from member pointers ------------------------------------------

template <class M>
struct MemberTraits;
template <class R, class T>
struct MemberTraits<T R::*> {
    using record = R;
};

template <auto M>
using record_of = typename MemberTraits<decltype(M)>::record;
// The value of a field: a data member's type, or what a const getter returns.
template <auto M>
using member_type = std::remove_cvref_t<std::invoke_result_t<decltype(M), const record_of<M>&>>;

// Reading: a shared borrow while the field (a data member, or a const
// getter's value) is converted into a new value.
template <auto M, class C = Conv<member_type<M>>>
PyObject* get_field(PyObject* self, void*) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        auto& o = self_as<record_of<M>>(self);
        SharedBorrow b(o);
        return C::to_py(std::invoke(M, std::as_const(o.rec))).release();
    });
}

// Assignment: the whole value is converted first (which may run the caller's
// Python code), then stored under the exclusive borrow: assigned to the data
// member M, or handed to the setter Set of a field behind a getter.
template <auto M, class C = Conv<member_type<M>>, auto Set = M>
int set_field(PyObject* self, PyObject* value, void*) noexcept {
    return guard<int>(-1, [&] {
        if (!value) throw_cannot_delete();
        member_type<M> v = C::from_py(value);
        auto& o = self_as<record_of<M>>(self);
        ExclusiveBorrow b(o);
        if constexpr (std::is_member_object_pointer_v<decltype(Set)>)
            o.rec.*Set = std::move(v);
        else
            (o.rec.*Set)(std::move(v));
        return 0;
    });
}

template <auto M, class C = Conv<member_type<M>>>
constexpr PyGetSetDef attr(const char* name) {
    return {name, &get_field<M, C>, &set_field<M, C>, nullptr, nullptr};
}

// The same for a field kept behind a const getter and a setter that takes
// the whole value (the lists of an LTM).
template <auto Get, auto Set, class C = Conv<member_type<Get>>>
constexpr PyGetSetDef property(const char* name) {
    return {name, &get_field<Get, C>, &set_field<Get, C, Set>, nullptr, nullptr};
}

// ---- methods and slots ----------------------------------------------------------

// The most parameters any constructor or method of the module has.
inline constexpr std::size_t max_params = 2;

// An instance method without arguments or a text slot: class test, shared
// borrow, body(const Object<R>&) -> Ref.
template <class R, auto Body>
PyObject* method_noargs(PyObject* self, PyObject*) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        auto& o = self_as<R>(self);
        SharedBorrow b(o);
        return Body(o).release();
    });
}

template <class R, auto Body>
PyObject* slot_text(PyObject* self) noexcept {
    return method_noargs<R, Body>(self, nullptr);
}

// An instance method with arguments: bind, class test, shared borrow, then
// body(const Object<R>&, PyObject* const* bound) converts and runs.
template <class R, const Params& P, auto Body>
PyObject* method_args(PyObject* self, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        PyObject* bound[max_params] = {};
        static_assert(P.names.size() <= max_params);
        bind_args(P, args, nargsf, kwnames, bound);
        auto& o = self_as<R>(self);
        SharedBorrow b(o);
        return Body(o, bound).release();
    });
}

// A method-table entry for a function of another calling convention.
template <class F>
PyCFunction as_method(F* f) noexcept {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// `new_default`: a static method building the class's default record.
template <class R, auto Make>
PyObject* static_new_default(PyObject*, PyObject*) noexcept {
    return guard<PyObject*>(nullptr, [] { return to_python<R>(Make()).release(); });
}

// A constructor: bind, then body(PyObject* const* bound) -> R, then create
// the object (an allocation failure raises its own exception).
template <class R, const Params& P, auto Body>
PyObject* constructor(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        PyObject* bound[max_params] = {};
        static_assert(P.names.size() <= max_params);
        bind_args(P, args, kwargs, bound);
        PyObject* self = new_object<R>(type, Body(bound));
        if (!self) throw_error_already_set();
        return self;
    });
}

}  // namespace vantrel::py
