// The writer methods: each writes the object's record under a shared borrow
// and hands the result to Python. A failure of to_json, to_yaml, to_toml or
// to_dict is internal (no record makes them fail); a record that try_to_csv
// cannot write is the one ValueError, and a CSV text that cannot be made a
// str is a MemoryError.
#include "python/writer_methods.hpp"

#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "formats/formats.hpp"
#include "python/classes.hpp"
#include "python/dict_writer.hpp"
#include "python/fields.hpp"

namespace vantrel::py {

namespace {

constexpr const char* written_text_out_of_memory = "out of memory: the written text could not be made a str";

// Decoding fails on bad bytes, or when the str cannot be allocated; the
// message says which.
[[noreturn]] void written_text_failed() {
    const bool bad_bytes = PyErr_ExceptionMatches(PyExc_UnicodeDecodeError);
    PyErr_Clear();
    throw_internal(bad_bytes ? "the written text is not valid UTF-8" : written_text_out_of_memory);
}

[[noreturn]] void csv_refused() {
    PyErr_Clear();
    PyErr_SetString(PyExc_ValueError, "Failed to convert to CSV");
    throw_error_already_set();
}

// How a writer reports a result str it cannot have.
enum class StrFailure : bool {
    // An internal failure that says what went wrong (to_json, to_yaml,
    // to_toml).
    Internal,
    // A MemoryError; bytes that are not UTF-8, which no record's texts hold,
    // are a refusal (try_to_csv).
    Csv,
};

// The writers' storage is the memory of the result str: a compact ASCII str
// grown by reallocation (which moves large blocks without copying them) and
// cut to size at the end, so ASCII text is written once, where it stays.
// Text with a byte >= 0x80 is decoded from it into a new str once written;
// until then the str is only memory and never leaves this class.
class StrStorage final : public formats::TextBuffer::Storage {
public:
    explicit StrStorage(StrFailure failure) noexcept : failure_(failure) {}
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
            if (!s) decoding_failed();
            return Ref::steal(s);
        }
        if (PyUnicode_Resize(&str_, n) < 0) out_of_memory();
        return Ref::steal(std::exchange(str_, nullptr));
    }

private:
    [[noreturn]] void out_of_memory() const {
        PyErr_Clear();
        if (failure_ == StrFailure::Csv) throw std::bad_alloc();
        throw_internal(written_text_out_of_memory);
    }
    [[noreturn]] void decoding_failed() const {
        if (failure_ == StrFailure::Internal) written_text_failed();
        if (PyErr_ExceptionMatches(PyExc_MemoryError)) throw_error_already_set();
        csv_refused();
    }

    StrFailure failure_;
    PyObject* str_ = nullptr;
};

// The pending Python error, as the message of an internal failure. Clean-up
// is by owning handles: building the message may itself run out of memory.
[[noreturn]] void dict_failed() {
    Ref exc = Ref::steal(PyErr_GetRaisedException());
    std::string message = "failed to build a dict";
    if (exc && PyErr_GivenExceptionMatches(exc.get(), PyExc_MemoryError)) {
        message += ": out of memory";
    } else if (exc) {
        if (Ref text = Ref::steal(PyObject_Str(exc.get()))) {
            Py_ssize_t n = 0;
            if (const char* s = PyUnicode_AsUTF8AndSize(text.get(), &n); s && n > 0)
                message.append(": ").append(s, static_cast<std::size_t>(n));
        }
    }
    PyErr_Clear();
    throw_internal(std::move(message));
}

template <class R, void (*Write)(const R&, formats::TextBuffer&)>
Ref text_body(const Object<R>& o) {
    StrStorage storage(StrFailure::Internal);
    formats::TextBuffer out(storage);
    Write(o.rec, out);
    return storage.finish(out);
}

template <class R>
Ref csv_body(const Object<R>& o) {
    StrStorage storage(StrFailure::Csv);
    formats::TextBuffer out(storage);
    if (!formats::write_csv(o.rec, out)) csv_refused();
    return storage.finish(out);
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
