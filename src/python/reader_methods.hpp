// The static reader methods of the record classes, from_json(json),
// from_yaml(yaml) and from_toml(toml): the argument's text goes to the
// format's reader for the class's record type; the record comes back wrapped
// in a new object, a reader error as RuntimeError with the reader's text.
#pragma once

#include "python/binding.hpp"  // Python.h first

#include <string_view>
#include <utility>

#include "formats/formats.hpp"

namespace vantrel::py {

// What differs between the three readers: the method's name, its argument
// and doc text, and the reader.
struct JsonReader {
    static constexpr const char* method = "from_json";
    static constexpr const char* names[] = {"json"};
    static constexpr const char* doc = "from_json(json)\n--\n\n";
    template <class R>
    static formats::ReadResult<R> read(std::string_view text) { return formats::read_json_document<R>(text); }
};

struct YamlReader {
    static constexpr const char* method = "from_yaml";
    static constexpr const char* names[] = {"yaml"};
    static constexpr const char* doc = "from_yaml(yaml)\n--\n\n";
    template <class R>
    static formats::ReadResult<R> read(std::string_view text) { return formats::read_yaml<R>(text); }
};

struct TomlReader {
    static constexpr const char* method = "from_toml";
    static constexpr const char* names[] = {"toml"};
    static constexpr const char* doc = "from_toml(toml)\n--\n\n";
    template <class R>
    static formats::ReadResult<R> read(std::string_view text) { return formats::read_toml<R>(text); }
};

template <class R, class Reader>
PyObject* from_text(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
    return guard<PyObject*>(nullptr, [&] {
        static constexpr Params params{Class<R>::name, Reader::method, Reader::names, 1};
        PyObject* bound[1] = {};
        bind_args(params, args, nargsf, kwnames, bound);
        formats::ReadResult<R> read = Reader::template read<R>(arg_text(bound[0], Reader::names[0]));
        if (!read.value) throw_message(std::move(read.error));
        return to_python<R>(std::move(*read.value)).release();
    });
}

template <class R, class Reader>
PyMethodDef from_text_method() {
    return {Reader::method, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&from_text<R, Reader>)),
            METH_FASTCALL | METH_KEYWORDS | METH_STATIC, Reader::doc};
}

}  // namespace vantrel::py
