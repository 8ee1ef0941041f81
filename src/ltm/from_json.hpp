// The static method `from_json(json)` of the record classes: the text goes to
// the JSON reader of the class's record type; the record comes back wrapped
// in a new object, a reader error as RuntimeError with the reader's text.
#pragma once

#include "ltm/binding.hpp"  // Python.h first

#include <string_view>
#include <utility>

#include "formats/formats.hpp"

namespace vantrel::py {

inline constexpr const char* from_json_names[] = {"json"};

template <class R>
PyObject* from_json(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        PyObject* bound[1] = {};
        bind_args(Params{Class<R>::name, "from_json", from_json_names, 1}, args, nargsf, kwnames, bound);
        std::string_view text = arg_text(bound[0], "json");
        formats::ReadResult<R> read = formats::read_json_document<R>(text);
        if (!read.value) throw_message(std::move(read.error));
        return to_python<R>(std::move(*read.value)).release();
    });
}

template <class R>
PyMethodDef from_json_method() {
    return {"from_json", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&from_json<R>)),
            METH_FASTCALL | METH_KEYWORDS | METH_STATIC, "from_json(json)\n--\n\n"};
}

}  // namespace vantrel::py
