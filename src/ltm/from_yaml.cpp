// The static method from_yaml of the ten record classes: YAML text in, a new
// object of the class out; a reader error is a RuntimeError with its text.
#include <string_view>

#include "formats/formats.hpp"
#include "ltm/binding.hpp"
#include "ltm/classes.hpp"
#include "ltm/conversions.hpp"

namespace vantrel::py {

namespace {

constexpr const char* yaml_names[] = {"yaml"};

// The argument's UTF-8 text. A str holding lone surrogates has no UTF-8 form;
// it is handed on with them encoded as they stand, so that the reader refuses
// it like any other malformed text. `keep` owns those bytes.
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

}  // namespace

template <class R>
PyObject* from_yaml(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        static constexpr Params params{Class<R>::name, "from_yaml", yaml_names, 1};
        PyObject* bound[1] = {};
        bind_args(params, args, nargsf, kwnames, bound);
        Ref keep;
        formats::ReadResult<R> result = formats::read_yaml<R>(yaml_text(bound[0], keep));
        if (!result.value) throw_message(std::move(result.error));
        return to_python<R>(std::move(*result.value)).release();
    });
}

template PyObject* from_yaml<Profile>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<Snat>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<Virtual>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<MemberFqdn>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<PoolMember>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<Pool>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<Partition>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<DataGroup>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<SnatPool>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;
template PyObject* from_yaml<LTM>(PyObject*, PyObject* const*, Py_ssize_t, PyObject*) noexcept;

}  // namespace vantrel::py
