// The Python forms of the records' containers (containers.hpp).
#include "python/containers.hpp"

namespace vantrel::py {

Ref to_py_text_map(const TextMap& map) {
    Ref dict = Ref::checked(PyDict_New());
    for (const auto& [k, v] : map) {
        Ref key = to_py_str(k);
        Ref value = to_py_str(v);
        // PyDict_SetItem takes its own references; key and value drop theirs at the end of each
        // pass.
        if (PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) throw_error_already_set();
    }
    return dict;
}

Ref to_py_policy(const Policy& policy) {
    Ref name = to_py_str(policy.first);
    Ref lines = to_py_list(policy.second, [](const Text& line) { return to_py_str(line); });
    // The tuple is made after both parts, and SET_ITEM steals each released reference.
    Ref pair = Ref::checked(PyTuple_New(2));
    PyTuple_SET_ITEM(pair.get(), 0, name.release());
    PyTuple_SET_ITEM(pair.get(), 1, lines.release());
    return pair;
}

}  // namespace vantrel::py
