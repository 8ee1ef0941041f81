// The Python forms of the records' containers, built in one place for the
// attribute getters (fields.hpp) and the dict writer: a list of whatever each
// element becomes, a data group's records map as a dict of str to str, and a
// policy as a tuple of its name and the list of its lines. Each new object is
// held by a Ref until it is placed, so a failure part way (in practice only
// memory exhaustion) releases whatever was built.
#pragma once

#include <cstddef>
#include <vector>

#include "python/binding.hpp"
#include "records/records.hpp"

namespace vantrel::py {

// A new list of element(x) -> Ref for each x of xs, in order.
template <class T, class Element>
Ref to_py_list(const std::vector<T>& xs, Element&& element) {
    Ref list = Ref::checked(PyList_New(static_cast<Py_ssize_t>(xs.size())));
    // Unset slots are null, which the list's deallocation skips.
    for (std::size_t i = 0; i < xs.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), element(xs[i]).release());
    return list;
}

// A new dict of str to str, in the map's order.
Ref to_py_text_map(const TextMap& map);

// A new tuple: the policy's name, then the list of its lines.
Ref to_py_policy(const Policy& policy);

}  // namespace vantrel::py
