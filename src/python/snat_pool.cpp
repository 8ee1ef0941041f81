// SNAT pools: the class SnatPool, read from one "ltm snatpool" block.
#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/text.hpp"

namespace vantrel::py {

namespace {

// The single argument is the configuration input, which block_from_input<corvane::SnatPool> reads
// when the object is created.
constexpr Params snat_pool_new_params{"SnatPool", "__new__", input_names, 1};

Ref snat_pool_str(const Object<SnatPool>& o) { return to_py_str(o.rec.name); }

Ref snat_pool_repr(const Object<SnatPool>& o) {
    // Unlike the other classes' repr texts, this one has no colon after the class name, so the
    // output reads "SnatPool <address>, <name>".
    return to_py_str("SnatPool " + hex_address(&o) + ", " + o.rec.name);
}

// The name goes through PathConv; partition is an ordinary attribute that can be both read and
// assigned.
PyGetSetDef snat_pool_getset[] = {
    attr<&SnatPool::name, PathConv>("name"),
    attr<&SnatPool::members>("members"),
    attr<&SnatPool::partition>("partition"),
    {},
};

PyMethodDef* snat_pool_method_table() {
    // Adds a static new_default to the conversions; it returns a default-constructed SnatPool
    // without reading any input.
    static auto table = with_conversions<SnatPool>({
        {"new_default", &static_new_default<SnatPool, [] { return SnatPool{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot snat_pool_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<SnatPool, snat_pool_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<SnatPool, snat_pool_repr>)},
};

}  // namespace

PyTypeObject* Class<SnatPool>::create() noexcept {
    // "(input)" is the text signature; construction needs the one block argument that the new
    // params describe.
    return make_type({qualified, name, "(input)", sizeof(Object<SnatPool>), &dealloc<SnatPool>,
                      &constructor<SnatPool, snat_pool_new_params, block_from_input<corvane::SnatPool>>,
                      snat_pool_getset, snat_pool_method_table(), snat_pool_slots});
}

}  // namespace vantrel::py
