// The writer methods: each writes the object's record under a shared borrow
// and hands the result to Python. A failure of to_json, to_yaml, to_toml or
// to_dict is internal (no record makes them fail); every failure of
// try_to_csv is the one ValueError.
#include "python/writer_methods.hpp"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "formats/formats.hpp"
#include "python/classes.hpp"
#include "python/dict_writer.hpp"
#include "python/fields.hpp"

namespace vantrel::py {

namespace {

PyObject* decode(std::string_view s) noexcept {
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "strict");
}

[[noreturn]] void written_text_invalid() {
    PyErr_Clear();
    throw_internal("the written text is not valid UTF-8");
}

// The writers' storage is the memory of the result str: a compact ASCII str
// grown by reallocation (which moves large blocks without copying them) and
// cut to size at the end, so ASCII text is written once, where it stays.
// Text with a byte >= 0x80 is decoded from it into a new str once written;
// until then the str is only memory and never leaves this class.
class StrStorage final : public formats::TextBuffer::Storage {
public:
    StrStorage() = default;
    StrStorage(const StrStorage&) = delete;
    StrStorage& operator=(const StrStorage&) = delete;
    ~StrStorage() { Py_XDECREF(str_); }

    char* grow(std::size_t, std::size_t want, std::size_t& capacity) override {
        const auto n = static_cast<Py_ssize_t>(want);
        if (!str_) {
            str_ = PyUnicode_New(n, 127);
            if (!str_) out_of_memory();
        } else if (PyUnicode_Resize(&str_, n) < 0) {
            out_of_memory();  // str_ is unchanged and still ours
        }
        capacity = want;
        return static_cast<char*>(PyUnicode_DATA(str_));
    }

    // The str holding what `out` wrote.
    Ref finish(const formats::TextBuffer& out) {
        const auto n = static_cast<Py_ssize_t>(out.size());
        if (!str_ || n == 0) return Ref::checked(PyUnicode_New(0, 127));
        if (out.non_ascii()) {
            PyObject* s = PyUnicode_DecodeUTF8(static_cast<const char*>(PyUnicode_DATA(str_)), n, "strict");
            if (!s) {
                if (PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) written_text_invalid();
                throw_error_already_set();
            }
            return Ref::steal(s);
        }
        if (PyUnicode_Resize(&str_, n) < 0) throw_error_already_set();
        return Ref::steal(std::exchange(str_, nullptr));
    }

private:
    // The boundary raises MemoryError for it.
    [[noreturn]] static void out_of_memory() {
        PyErr_Clear();
        throw std::bad_alloc();
    }

    PyObject* str_ = nullptr;
};

[[noreturn]] void csv_refused() {
    PyErr_Clear();
    PyErr_SetString(PyExc_ValueError, "Failed to convert to CSV");
    throw_error_already_set();
}

// The pending Python error, as the message of an internal failure.
[[noreturn]] void dict_failed() {
    std::string message = "failed to build a dict";
    PyObject* exc = PyErr_GetRaisedException();
    if (exc) {
        if (PyObject* text = PyObject_Str(exc)) {
            Py_ssize_t n = 0;
            if (const char* s = PyUnicode_AsUTF8AndSize(text, &n); s && n > 0) message += ": " + std::string(s, n);
            Py_DECREF(text);
        }
        Py_DECREF(exc);
    }
    PyErr_Clear();
    throw_internal(std::move(message));
}

template <class R, void (*Write)(const R&, formats::TextBuffer&)>
Ref text_body(const Object<R>& o) {
    StrStorage storage;
    formats::TextBuffer out(storage);
    Write(o.rec, out);
    return storage.finish(out);
}

template <class R>
Ref csv_body(const Object<R>& o) {
    std::string out;
    if (!formats::write_csv(o.rec, out)) csv_refused();
    PyObject* s = decode(out);
    if (!s) csv_refused();
    return Ref::steal(s);
}

template <class R>
Ref dict_body(const Object<R>& o) {
    Ref d = write_dict(o.rec);
    if (!d) dict_failed();
    return d;
}

}  // namespace

template <class R>
PyObject* to_json_method(PyObject* self, PyObject* unused) noexcept {
    return method_noargs<R, text_body<R, formats::write_json<R>>>(self, unused);
}
template <class R>
PyObject* to_yaml_method(PyObject* self, PyObject* unused) noexcept {
    return method_noargs<R, text_body<R, formats::write_yaml<R>>>(self, unused);
}
template <class R>
PyObject* to_toml_method(PyObject* self, PyObject* unused) noexcept {
    return method_noargs<R, text_body<R, formats::write_toml<R>>>(self, unused);
}
template <class R>
PyObject* try_to_csv_method(PyObject* self, PyObject* unused) noexcept {
    return method_noargs<R, csv_body<R>>(self, unused);
}
template <class R>
PyObject* to_dict_method(PyObject* self, PyObject* unused) noexcept {
    return method_noargs<R, dict_body<R>>(self, unused);
}

#define VANTREL_WRITER_METHODS(R)                                            \
    template PyObject* to_json_method<R>(PyObject*, PyObject*) noexcept;    \
    template PyObject* to_yaml_method<R>(PyObject*, PyObject*) noexcept;    \
    template PyObject* to_toml_method<R>(PyObject*, PyObject*) noexcept;    \
    template PyObject* try_to_csv_method<R>(PyObject*, PyObject*) noexcept; \
    template PyObject* to_dict_method<R>(PyObject*, PyObject*) noexcept;

VANTREL_FOR_EACH_CONVERTIBLE(VANTREL_WRITER_METHODS)

#undef VANTREL_WRITER_METHODS

}  // namespace vantrel::py
