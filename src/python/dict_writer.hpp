// Records as new Python dicts, with the keys, order and write rules of the
// text writers.
#pragma once

#include "python/binding.hpp"

namespace vantrel::py {

// A new dict of the record, or an empty Ref with a Python exception set
// (in practice only memory exhaustion). Needs the interpreter lock.
template <class R>
Ref write_dict(const R& rec);

}  // namespace vantrel::py
