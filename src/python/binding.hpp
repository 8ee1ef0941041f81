// The binding layer every class is built from: owned references, the errors
// that cross the boundary and the entry guard that translates them, the object
// layout with its borrow flag, type objects, object creation and the argument
// binder. Field conversions live in fields.hpp.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <pthread.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vantrel::py {

// ---- errors ----------------------------------------------------------------

// A Python exception is already set; the guard hands it to the interpreter.
struct ErrorAlreadySet {};

// An error carrying a message, raised as RuntimeError. Made by throw_message,
// which appends the call stack when VANTREL_BACKTRACE asks for it.
struct MessageError {
    std::string message;
};

// A failure that outside input cannot cause; raised as the module's
// internal-failure exception (derived from BaseException).
struct InternalFailure {
    std::string message;
};

namespace detail {
// Whether message errors carry the call stack (VANTREL_BACKTRACE).
bool backtraces_enabled();
}  // namespace detail

[[noreturn]] void throw_error_already_set();
[[noreturn]] void throw_message(std::string message);
[[noreturn]] void throw_internal(std::string message);
// RuntimeError "Already borrowed" / "Already mutably borrowed" (no stack).
[[noreturn]] void throw_borrow_conflict(const char* text);

// Raises TypeError "'<qualname of value's type>' object cannot be converted
// to '<target>'" and throws.
[[noreturn]] void throw_conversion_error(PyObject* value, const char* target);

// Translates the C++ exception in flight into a Python exception. Only called
// from a catch handler.
void raise_current_exception() noexcept;

// The internal-failure exception class, created on first use; nullptr (with
// a Python exception set) when it cannot be created.
PyObject* internal_failure_type() noexcept;

// The C++ runtime keeps each thread's exception state in thread-local
// storage of a library loaded after the interpreter, which the C library
// allocates on the thread's first throw; if that allocation fails, the
// process ends. So each thread asks for the state on its first entry, while
// memory is still at hand, and a later throw (of std::bad_alloc, say) needs
// no new storage. Asking is slow where other libraries were loaded later; a
// thread-specific key, empty in every new thread, marks the threads that
// have asked.
namespace detail {
void prepare_exception_state() noexcept;
inline pthread_key_t exception_state_key;
inline bool exception_state_keyed = false;  // the key exists
}  // namespace detail

inline void ensure_exception_state() noexcept {
    if (!detail::exception_state_keyed || !pthread_getspecific(detail::exception_state_key))
        detail::prepare_exception_state();
}

// Wraps every entry point: no C++ exception may reach the interpreter.
template <class Ret, class F>
inline Ret guard(Ret on_error, F&& body) noexcept {
    ensure_exception_state();
    try {
        return body();
    } catch (...) {
        raise_current_exception();
        return on_error;
    }
}

// ---- owned references -------------------------------------------------------

class Ref {
public:
    Ref() noexcept = default;
    // Takes over a new reference (which may be null).
    static Ref steal(PyObject* p) noexcept { return Ref(p); }
    // Takes over a new reference; null means a Python error is set.
    static Ref checked(PyObject* p) {
        if (!p) throw_error_already_set();
        return Ref(p);
    }
    // Takes a new reference to a borrowed object.
    static Ref borrow(PyObject* p) noexcept {
        Py_XINCREF(p);
        return Ref(p);
    }

    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(p_); }

    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

private:
    explicit Ref(PyObject* p) noexcept : p_(p) {}
    PyObject* p_ = nullptr;
};

// ---- objects and the borrow flag --------------------------------------------

// Every instance: the header, the borrow flag (0 free, n > 0 shared, -1
// exclusive) and the one record it owns.
template <class R>
struct Object {
    PyObject_HEAD
    Py_ssize_t borrow;
    R rec;
};

class SharedBorrow {
public:
    explicit SharedBorrow(Py_ssize_t& flag) : flag_(flag) {
        if (flag_ == -1) throw_borrow_conflict("Already mutably borrowed");
        ++flag_;
    }
    template <class R>
    explicit SharedBorrow(Object<R>& o) : SharedBorrow(o.borrow) {}
    ~SharedBorrow() { --flag_; }
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;

private:
    Py_ssize_t& flag_;
};

class ExclusiveBorrow {
public:
    explicit ExclusiveBorrow(Py_ssize_t& flag) : flag_(flag) {
        if (flag_ != 0) throw_borrow_conflict("Already borrowed");
        flag_ = -1;
    }
    template <class R>
    explicit ExclusiveBorrow(Object<R>& o) : ExclusiveBorrow(o.borrow) {}
    ~ExclusiveBorrow() { flag_ = 0; }
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

private:
    Py_ssize_t& flag_;
};

// ---- type objects -----------------------------------------------------------

// Specialised once per class (classes.hpp): `name` (the Python name) and
// `create()` (builds the type object; nullptr with a Python error set).
template <class R>
struct Class;

template <class R>
concept HasClass = requires { Class<R>::name; };

template <class R>
struct TypeCell {
    inline static PyTypeObject* type = nullptr;
};

// Creates the type object on first use; nullptr with a Python error set when
// that fails. Module initialisation uses this form.
template <class R>
PyTypeObject* try_type_object() noexcept {
    auto& cell = TypeCell<R>::type;
    if (!cell) cell = Class<R>::create();
    return cell;
}

[[noreturn]] void type_creation_failed(const char* name);

// The form used after import: a creation failure is printed and becomes an
// internal failure.
template <class R>
PyTypeObject* type_object() {
    if (PyTypeObject* t = TypeCell<R>::type) return t;
    if (PyTypeObject* t = try_type_object<R>()) return t;
    type_creation_failed(Class<R>::name);
}

// What a class's type object is built from.
struct TypeParts {
    const char* qualified_name;  // "builtins.<name>"
    const char* name;
    const char* signature;  // text signature such as "(input)"; nullptr for no doc
    Py_ssize_t basic_size;
    destructor dealloc;
    newfunc new_;
    PyGetSetDef* getset;   // may be nullptr
    PyMethodDef* methods;  // may be nullptr
    std::span<const PyType_Slot> slots;  // text forms and other slots
};

PyTypeObject* make_type(const TypeParts& parts) noexcept;

template <class R>
void dealloc(PyObject* self) noexcept {
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<Object<R>*>(self)->rec.~R();
    type->tp_free(self);
    Py_DECREF(type);
}

// A new object of `type` owning `rec`; nullptr with a Python error set when
// the allocation fails.
template <class R>
PyObject* new_object(PyTypeObject* type, R&& rec) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<R>, "the record is moved into place without a way to fail");
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    auto* o = reinterpret_cast<Object<R>*>(self);
    o->borrow = 0;
    new (&o->rec) R(std::move(rec));
    return self;
}

[[noreturn]] void object_creation_failed(const char* name);

// Wraps a record into a new object of its class; a failed allocation is an
// internal failure.
template <HasClass R>
Ref to_python(R rec) {
    PyObject* p = new_object(type_object<R>(), std::move(rec));
    if (!p) object_creation_failed(Class<R>::name);
    return Ref::steal(p);
}

// The object behind `self`, after testing its class.
template <HasClass R>
Object<R>& self_as(PyObject* self) {
    if (!PyObject_TypeCheck(self, type_object<R>())) throw_conversion_error(self, Class<R>::name);
    return *reinterpret_cast<Object<R>*>(self);
}

// A copy of the record of `value`, which must be an object of the class.
template <HasClass R>
R from_python(PyObject* value) {
    Object<R>& o = self_as<R>(value);
    SharedBorrow b(o);
    return o.rec;
}

// ---- arguments --------------------------------------------------------------

// How a constructor or method takes its arguments: every parameter may be
// given by position or by keyword; the first `required` ones must be given.
struct Params {
    const char* cls;   // the class's Python name
    const char* func;  // "__new__", "from_json", ...
    std::span<const char* const> names;
    std::size_t required;
};

// Binds the arguments of a tp_new call (tuple and keyword dict) into `out`
// (borrowed; nullptr for a parameter not given, or an optional one given as
// None). Raises the interpreter's argument texts and throws.
void bind_args(const Params& p, PyObject* args, PyObject* kwargs, PyObject** out);
// The same for a vectorcall/fastcall-with-keywords method.
void bind_args(const Params& p, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, PyObject** out);

// The text of an argument; a TypeError gets the "argument '<name>': " prefix.
// The view lives as long as the argument object.
std::string_view arg_text(PyObject* value, const char* name);
// As arg_text, for an optional argument (nullptr: absent).
std::optional<std::string_view> arg_optional_text(PyObject* value, const char* name);

// ---- small text helpers -----------------------------------------------------

// "0x" and lower-case hexadecimal digits, as the repr texts show addresses.
std::string hex_address(const void* p);

Ref to_py_str(std::string_view s);

}  // namespace vantrel::py
