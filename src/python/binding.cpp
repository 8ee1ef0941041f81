// The binding layer's out-of-line half: error translation, the
// internal-failure exception, type creation and the argument binder. Every
// function here is on a cold path or called once per call.
#include "python/binding.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "corvane/unique_keys.hpp"
#include "python/backtrace.hpp"
#include "python/fields.hpp"

namespace vantrel::py {

namespace {

// Doc text for the exception class that internal_failure_type creates.
constexpr const char* internal_failure_doc =
    "Raised when vantrel's own code fails in a way that no input should cause.\n\n"
    "Like SystemExit it derives from BaseException rather than Exception, so a\n"
    "handler for Exception does not catch it and it usually ends the program.";

// Used when a C++ exception brings no text of its own, and when ErrorAlreadySet was thrown while
// no Python exception was pending.
constexpr const char* generic_internal_text = "vantrel failed internally (a value required by its own code was missing)";

// Cached class for the process; a failed creation leaves it null, so the next call to
// internal_failure_type tries again.
PyObject* internal_failure_cell = nullptr;

void set_error_text(PyObject* type, std::string_view text) noexcept {
    // With "replace", invalid UTF-8 bytes become U+FFFD instead of failing, so text from
    // std::exception::what() with arbitrary bytes still reaches Python; if decoding fails anyway,
    // its error is left set and no other is raised.
    PyObject* msg = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!msg) return;
    PyErr_SetObject(type, msg);
    Py_DECREF(msg);
}

void raise_internal(std::string_view text) noexcept {
    // The pending exception is cleared so the internal failure replaces it; if the class cannot be
    // created, the creation error stays set instead, so the caller still returns with an exception
    // pending.
    PyErr_Clear();
    if (PyObject* type = internal_failure_type()) set_error_text(type, text);
}

}  // namespace

// VANTREL_BACKTRACE set to anything but "" or "0", read once, when the first
// message error is made.
bool detail::backtraces_enabled() {
    // A function-local static is initialised once, thread-safely; later changes to the variable
    // have no effect. For example "no" or "false" still turn backtraces on.
    static const bool enabled = [] {
        const char* v = std::getenv("VANTREL_BACKTRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
}

PyObject* internal_failure_type() noexcept {
    // The class derives from BaseException and gets no extra attributes dict (nullptr).
    if (!internal_failure_cell)
        internal_failure_cell =
            PyErr_NewExceptionWithDoc("vantrel.InternalFailure", internal_failure_doc, PyExc_BaseException, nullptr);
    return internal_failure_cell;
}

void detail::prepare_exception_state() noexcept {
    // The call is declared pure: its result must be used, or it is dropped.
    const int pending = std::uncaught_exceptions();
    asm volatile("" : : "r"(pending));
    // The key is created once per process by the static initialiser; every thread then shares it,
    // each with its own value.
    static const bool keyed = pthread_key_create(&exception_state_key, nullptr) == 0;
    exception_state_keyed = keyed;
    // Without the key (or the storage to set it) the next entry asks again.
    static char asked;
    // Only a non-null value matters: ensure_exception_state sees it on this thread's later entries
    // and skips the call.
    if (keyed) pthread_setspecific(exception_state_key, &asked);
}

void throw_error_already_set() { throw ErrorAlreadySet{}; }
void throw_message(std::string message) {
    // The stack is taken at the throw, so its frames are those of the code that failed, not of the
    // guard.
    if (detail::backtraces_enabled()) detail::append_backtrace(message);
    throw MessageError{std::move(message)};
}
void throw_internal(std::string message) { throw InternalFailure{std::move(message)}; }

void throw_borrow_conflict(const char* text) {
    // Sets the Python error before throwing, so the guard passes it on unchanged through the
    // ErrorAlreadySet branch.
    PyErr_SetString(PyExc_RuntimeError, text);
    throw ErrorAlreadySet{};
}

void throw_conversion_error(PyObject* value, const char* target) {
    // If the qualified name cannot be fetched, its own error stays set and is the one the caller
    // sees.
    PyObject* qualname = PyType_GetQualName(Py_TYPE(value));
    if (qualname) {
        PyErr_Format(PyExc_TypeError, "'%U' object cannot be converted to '%s'", qualname, target);
        Py_DECREF(qualname);
    }
    throw ErrorAlreadySet{};
}

void raise_current_exception() noexcept {
    try {
        // Rethrows the exception in flight so the handlers below can sort it by type; outside a
        // catch handler there is none to rethrow.
        throw;
    } catch (const ErrorAlreadySet&) {
        if (!PyErr_Occurred()) raise_internal(generic_internal_text);
    } catch (const MessageError& e) {
        set_error_text(PyExc_RuntimeError, e.message);
    } catch (const InternalFailure& e) {
        raise_internal(e.message);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        raise_internal(e.what());
    } catch (...) {
        raise_internal(generic_internal_text);
    }
}

void type_creation_failed(const char* name) {
    // Prints and clears the error from type creation, so the InternalFailure that follows is the
    // one raised while the original cause still appears on stderr.
    PyErr_PrintEx(0);
    throw InternalFailure{std::string("failed to create type object for ") + name};
}

void object_creation_failed(const char* name) {
    throw InternalFailure{std::string("failed to create a new ") + name + " object"};
}

namespace {

PyTypeObject* build_type(const TypeParts& parts) {
    std::string doc;
    if (parts.signature) {
        // The "name(signature)\n--\n\n" head is the form CPython reads into __text_signature__;
        // for example name "Pool" and signature "(name)" give "Pool(name)\n--\n\n".
        doc = std::string(parts.name) + parts.signature + "\n--\n\n";
        // The doc goes to CPython as a C string, which a nul byte would cut short.
        if (doc.find('\0') != std::string::npos) {
            PyErr_SetString(PyExc_ValueError, "class doc cannot contain nul bytes");
            return nullptr;
        }
    }
    std::vector<PyType_Slot> slots;
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(parts.dealloc)});
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(parts.new_)});
    // doc is a local, which is enough: PyType_FromSpec copies tp_doc into the new type.
    if (parts.signature) slots.push_back({Py_tp_doc, const_cast<char*>(doc.c_str())});
    if (parts.getset) slots.push_back({Py_tp_getset, parts.getset});
    if (parts.methods) slots.push_back({Py_tp_methods, parts.methods});
    // Extra slots follow the fixed ones; the {0, nullptr} entry after them ends the array.
    slots.insert(slots.end(), parts.slots.begin(), parts.slots.end());
    slots.push_back({0, nullptr});

    // Item size 0 and only the default flags: without Py_TPFLAGS_BASETYPE, Python code cannot
    // subclass these types.
    PyType_Spec spec{parts.qualified_name, static_cast<int>(parts.basic_size), 0, Py_TPFLAGS_DEFAULT, slots.data()};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
}

}  // namespace

// The doc text and slot list are built in C++ storage: running out of memory
// there is a MemoryError, not an exception escaping a noexcept function.
PyTypeObject* make_type(const TypeParts& parts) noexcept {
    try {
        return build_type(parts);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    }
}

// ---- the argument binder -------------------------------------------------------

namespace {

[[noreturn]] void throw_too_many(const Params& p, Py_ssize_t given) {
    const std::size_t n = p.names.size();
    const char* verb = given == 1 ? "was" : "were";
    // Example: three names, required 1, given 4 gives "takes from 1 to 3 positional arguments but
    // 4 were given".
    if (p.required == n)
        PyErr_Format(PyExc_TypeError, "%s.%s() takes %zu positional arguments but %zd %s given", p.cls, p.func, n,
                     given, verb);
    else
        PyErr_Format(PyExc_TypeError, "%s.%s() takes from %zu to %zu positional arguments but %zd %s given", p.cls,
                     p.func, p.required, n, given, verb);
    throw ErrorAlreadySet{};
}

[[noreturn]] void throw_missing(const Params& p, PyObject** out) {
    std::vector<const char*> missing;
    for (std::size_t i = 0; i < p.required; ++i)
        if (!out[i]) missing.push_back(p.names[i]);
    std::string list;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // One name gives 'a'; two give 'a' and 'b'; three give 'a', 'b', and 'c'.
        if (i > 0) list += missing.size() == 2 ? " and " : (i + 1 == missing.size() ? ", and " : ", ");
        list += '\'';
        list += missing[i];
        list += '\'';
    }
    PyErr_Format(PyExc_TypeError, "%s.%s() missing %zu required positional argument%s: %s", p.cls, p.func,
                 missing.size(), missing.size() == 1 ? "" : "s", list.c_str());
    throw ErrorAlreadySet{};
}

void bind_keyword(const Params& p, PyObject* key, PyObject* value, PyObject** out) {
    if (!PyUnicode_Check(key)) {
        PyErr_Format(PyExc_TypeError, "%s.%s() keywords must be strings", p.cls, p.func);
        throw ErrorAlreadySet{};
    }
    for (std::size_t i = 0; i < p.names.size(); ++i) {
        if (PyUnicode_CompareWithASCIIString(key, p.names[i]) != 0) continue;
        // A slot already filled, by position or by an earlier keyword, means the same parameter
        // came twice.
        if (out[i]) {
            PyErr_Format(PyExc_TypeError, "%s.%s() got multiple values for argument '%s'", p.cls, p.func,
                         p.names[i]);
            throw ErrorAlreadySet{};
        }
        out[i] = value;
        return;
    }
    PyErr_Format(PyExc_TypeError, "%s.%s() got an unexpected keyword argument '%U'", p.cls, p.func, key);
    throw ErrorAlreadySet{};
}

void bind_positional(const Params& p, PyObject* const* args, Py_ssize_t nargs, PyObject** out) {
    // Checked before copying, so out, sized for names, is never written past its end.
    if (static_cast<std::size_t>(nargs) > p.names.size()) throw_too_many(p, nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
}

void finish_binding(const Params& p, PyObject** out) {
    for (std::size_t i = 0; i < p.required; ++i)
        if (!out[i]) throw_missing(p, out);
    // A required parameter given as None keeps None; only optional ones turn None into nullptr, so
    // an absent value and a None value look the same to the caller.
    for (std::size_t i = p.required; i < p.names.size(); ++i)
        if (out[i] == Py_None) out[i] = nullptr;
}

}  // namespace

void bind_args(const Params& p, PyObject* args, PyObject* kwargs, PyObject** out) {
    // tp_new always receives its positional arguments as a tuple, whose item array
    // PySequence_Fast_ITEMS exposes directly.
    bind_positional(p, PySequence_Fast_ITEMS(args), PyTuple_GET_SIZE(args), out);
    if (kwargs) {
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        while (PyDict_Next(kwargs, &pos, &key, &value)) bind_keyword(p, key, value, out);
    }
    finish_binding(p, out);
}

void bind_args(const Params& p, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, PyObject** out) {
    // PyVectorcall_NARGS strips the offset flag bit from nargsf; keyword values follow the
    // positional ones in args, at nargs + i.
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    bind_positional(p, args, nargs, out);
    if (kwnames) {
        const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t i = 0; i < nkw; ++i) bind_keyword(p, PyTuple_GET_ITEM(kwnames, i), args[nargs + i], out);
    }
    finish_binding(p, out);
}

namespace {

// A TypeError (exactly that type) raised while converting an argument is
// replaced by one whose text names the argument; its cause is kept.
[[noreturn]] void prefix_argument_error(const char* name) {
    Ref exc = Ref::steal(PyErr_GetRaisedException());
    // Only the exact type is rewritten; subclasses of TypeError and every other exception are put
    // back unchanged.
    if (!exc || !Py_IS_TYPE(exc.get(), reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
        PyErr_SetRaisedException(exc.release());
        throw ErrorAlreadySet{};
    }
    // If str() of the exception fails, that new error propagates through Ref::checked instead.
    Ref text = Ref::checked(PyObject_Str(exc.get()));
    Ref cause = Ref::steal(PyException_GetCause(exc.get()));
    PyErr_Format(PyExc_TypeError, "argument '%s': %U", name, text.get());
    // The replacement raised by PyErr_Format starts with no cause, so the original one is attached
    // to it again.
    if (cause) {
        PyObject* replaced = PyErr_GetRaisedException();
        PyException_SetCause(replaced, cause.release());
        PyErr_SetRaisedException(replaced);
    }
    throw ErrorAlreadySet{};
}

}  // namespace

std::string_view arg_text(PyObject* value, const char* name) {
    try {
        return text_view(value);
    } catch (const ErrorAlreadySet&) {
        // prefix_argument_error never returns, so this branch needs no return value.
        prefix_argument_error(name);
    }
}

std::optional<std::string_view> arg_optional_text(PyObject* value, const char* name) {
    if (!value) return std::nullopt;
    return arg_text(value, name);
}

// ---- text -----------------------------------------------------------------------

std::string hex_address(const void* p) {
    // "0x" plus at most two hex digits per byte fits with no terminator, which to_chars does not
    // write; a null pointer gives "0x0", address 4096 gives "0x1000".
    char buf[2 + 2 * sizeof(void*)] = {'0', 'x'};
    auto r = std::to_chars(buf + 2, buf + sizeof buf, reinterpret_cast<std::uintptr_t>(p), 16);
    return std::string(buf, r.ptr);
}

Ref to_py_str(std::string_view s) {
    return Ref::checked(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

// ---- field conversions ------------------------------------------------------------

std::string_view text_view(PyObject* value) {
    if (!PyUnicode_Check(value)) throw_conversion_error(value, "PyString");
    Py_ssize_t n = 0;
    // The UTF-8 form is cached inside the str object, so the view stays valid as long as the
    // object; lone surrogates fail here with the error already set.
    const char* p = PyUnicode_AsUTF8AndSize(value, &n);
    if (!p) throw ErrorAlreadySet{};
    return {p, static_cast<std::size_t>(n)};
}

void throw_str_for_list() {
    PyErr_SetString(PyExc_TypeError, "a 'str' cannot be taken as a list of values; pass a list or a tuple");
    throw ErrorAlreadySet{};
}

void throw_cannot_delete() {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    throw ErrorAlreadySet{};
}

void throw_out_of_range() {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    throw ErrorAlreadySet{};
}

TextMap Conv<TextMap>::from_py(PyObject* v) {
    if (!PyDict_Check(v)) throw_conversion_error(v, "PyDict");
    TextMap out;
    out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(v)));
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    bool plain_keys = true;
    // Converting a str runs no Python code, so the dict cannot change under us.
    while (PyDict_Next(v, &pos, &key, &value)) {
        plain_keys = plain_keys && PyUnicode_CheckExact(key);
        out.emplace_back(text_view(key), text_view(value));
    }
    // Keys of str subclasses may hash apart while holding equal texts; the
    // map keeps one entry per text, at its first place, with the last value.
    if (!plain_keys) {
        TextMap unique;
        corvane::UniqueKeyList builder(unique, out.size());
        for (auto& [k, val] : out) builder.put(std::move(k), std::move(val));
        return unique;
    }
    return out;
}

Policy Conv<Policy>::from_py(PyObject* v) {
    if (!PyTuple_Check(v)) throw_conversion_error(v, "PyTuple");
    // PyTuple_GET_ITEM does no bounds check, so the length must be tested first.
    if (PyTuple_GET_SIZE(v) != 2) {
        PyErr_Format(PyExc_ValueError, "expected tuple of length 2, but got tuple of length %zd", PyTuple_GET_SIZE(v));
        throw ErrorAlreadySet{};
    }
    // These Refs take their own references to the two items and release them when the function
    // returns.
    Ref first = Ref::borrow(PyTuple_GET_ITEM(v, 0));
    Ref second = Ref::borrow(PyTuple_GET_ITEM(v, 1));
    Policy out;
    out.first = Conv<Text>::from_py(first.get());
    out.second = Conv<std::vector<Text>>::from_py(second.get());
    return out;
}

}  // namespace vantrel::py
