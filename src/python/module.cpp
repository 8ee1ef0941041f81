// The module entry: PyInit_vantrel binds the module to the first interpreter
// that imports it, creates the module once and registers the nine public
// classes in order, each also listed in __all__.
#include <atomic>
#include <cstdint>
#include <string>

#include "python/classes.hpp"

namespace vantrel::py {

namespace {

// The module has no methods, slots or per-module state. The classes are added as attributes in
// init_module.
PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "vantrel",
    "",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Holds the ID of the first interpreter to import the module, and -1 until one does.
std::atomic<std::int64_t> bound_interpreter{-1};
// Holds a strong reference to the created module that is never released, so each later import in
// the bound interpreter gets the same module.
PyObject* module_cell = nullptr;

// Folds the pending exception's text into the message, then clears it so that throw_internal
// raises its own error.
[[noreturn]] void append_to_all_failed() {
    std::string text = "could not append __name__ to __all__";
    if (PyErr_Occurred()) {
        Ref exc = Ref::steal(PyErr_GetRaisedException());
        if (Ref s = Ref::steal(PyObject_Str(exc.get()))) {
            if (const char* p = PyUnicode_AsUTF8(s.get())) text += std::string(": ") + p;
        }
        PyErr_Clear();
    }
    throw_internal(std::move(text));
}

// An existing __all__ that is not a list raises TypeError. A getattr failure other than
// AttributeError propagates.
Ref module_all(PyObject* module) {
    Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_error_already_set();
        PyErr_Clear();
        all = Ref::checked(PyList_New(0));
        if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) throw_error_already_set();
    }
    if (!PyList_Check(all.get())) {
        PyErr_SetString(PyExc_TypeError, "__all__ must be a list");
        throw_error_already_set();
    }
    return all;
}

template <class R>
void add_class(PyObject* module) {
    // A null type means creation failed with a Python error set.
    PyTypeObject* type = try_type_object<R>();
    if (!type) throw_error_already_set();
    Ref all = module_all(module);
    Ref name = Ref::steal(PyUnicode_FromString(Class<R>::name));
    // The name is appended to __all__ before the class is added. If adding fails, __all__ already
    // lists the name.
    if (!name || PyList_Append(all.get(), name.get()) < 0) append_to_all_failed();
    if (PyModule_AddObjectRef(module, Class<R>::name, reinterpret_cast<PyObject*>(type)) < 0)
        throw_error_already_set();
}

// The order of these calls is the order of the names in __all__.
void init_module(PyObject* module) {
    add_class<LTM>(module);
    add_class<Partition>(module);
    add_class<PoolMember>(module);
    add_class<MemberFqdn>(module);
    add_class<Pool>(module);
    add_class<Virtual>(module);
    add_class<Snat>(module);
    add_class<SnatPool>(module);
    add_class<LtmPath>(module);
}

PyObject* init() {
    const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id == -1) throw_error_already_set();
    std::int64_t expected = -1;
    // The exchange succeeds on the first import. Otherwise expected receives the bound ID. A
    // repeat import from that interpreter passes, while e.g. bound 0 and a new interpreter 3 raise
    // ImportError.
    if (!bound_interpreter.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "vantrel does not support sub-interpreters: it is already loaded in another interpreter");
        throw_error_already_set();
    }
    if (module_cell) return Py_NewRef(module_cell);
    Ref module = Ref::checked(PyModule_Create2(&module_def, PYTHON_API_VERSION));
    init_module(module.get());
    // Only the first module built is kept in the cell.
    if (!module_cell) module_cell = Py_NewRef(module.get());
    return Py_NewRef(module_cell);
}

}  // namespace

}  // namespace vantrel::py

// A failure anywhere in init returns null with the Python exception set, which the import reports.
PyMODINIT_FUNC PyInit_vantrel(void) {
    return vantrel::py::guard<PyObject*>(nullptr, [] { return vantrel::py::init(); });
}
