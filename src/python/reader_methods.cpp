// The argument text of from_yaml.
#include "python/reader_methods.hpp"

namespace vantrel::py {

// A str holding lone surrogates has no UTF-8 form; it is handed on with them
// encoded as they stand, so that the reader refuses it like any other
// malformed text. `keep` owns those bytes.
std::string_view yaml_text(PyObject* value, Ref& keep) {
    if (PyUnicode_Check(value)) {
        Py_ssize_t n = 0;
        if (const char* p = PyUnicode_AsUTF8AndSize(value, &n)) return {p, static_cast<std::size_t>(n)};
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw_error_already_set();
        PyErr_Clear();
        keep = Ref::checked(PyUnicode_AsEncodedString(value, "utf-8", "surrogatepass"));
        return {PyBytes_AS_STRING(keep.get()), static_cast<std::size_t>(PyBytes_GET_SIZE(keep.get()))};
    }
    return arg_text(value, "yaml");  // raises the argument's TypeError
}

}  // namespace vantrel::py
