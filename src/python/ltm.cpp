// A whole configuration: the class LTM and its five lists.
#include <string>
#include <utility>

#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/ltm_from_text.hpp"

namespace vantrel::py {

namespace {

constexpr const char* val_names[] = {"val"};
constexpr Params ltm_new_params{"LTM", "__new__", val_names, 1};

// Kept out of line and marked cold, so only the failure path reaches it. A parser error here goes
// through throw_internal, not throw_message.
[[noreturn, gnu::noinline, gnu::cold]] void whole_parse_failed(const corvane::ParseError& error) {
    throw_internal("the whole-configuration parser reported an error: " + corvane::format_parse_error(error));
}

// The parser reads any text; what it cannot read it skips.
LTM ltm_from_args(PyObject* const* args) {
    auto result = ltm_from_text(arg_text(args[0], "val"));
    if (!result) whole_parse_failed(result.error());
    // Moving the value out of the result avoids copying the LTM's five lists.
    return std::move(result).value();
}

std::string ltm_text(const LTM& l) {
    // Shared by str and repr; it gives counts only, e.g. "partitions: 1, virtual_servers: 2,
    // pools: 0, snat_pools: 0, data_groups: 3".
    return "partitions: " + std::to_string(l.partitions().size()) +
           ", virtual_servers: " + std::to_string(l.virtual_servers().size()) +
           ", pools: " + std::to_string(l.pools().size()) + ", snat_pools: " + std::to_string(l.snat_pools().size()) +
           ", data_groups: " + std::to_string(l.data_groups().size());
}

Ref ltm_str(const Object<LTM>& o) { return to_py_str(ltm_text(o.rec)); }

// The address prefix tells apart two LTMs whose counts are equal.
Ref ltm_repr(const Object<LTM>& o) { return to_py_str("LTM at " + hex_address(&o) + ", " + ltm_text(o.rec)); }

// Each read converts the whole list into a new Python list, and each assignment replaces the whole
// list through the setter. So ltm.pools.append(p) changes only the returned list, and ltm.pools =
// ltm.pools + [p] changes the LTM.
PyGetSetDef ltm_getset[] = {
    property<&LTM::partitions, &LTM::set_partitions>("partitions"),
    property<&LTM::virtual_servers, &LTM::set_virtual_servers>("virtual_servers"),
    property<&LTM::pools, &LTM::set_pools>("pools"),
    property<&LTM::snat_pools, &LTM::set_snat_pools>("snat_pools"),
    property<&LTM::data_groups, &LTM::set_data_groups>("data_groups"),
    {},
};

PyMethodDef* ltm_method_table() {
    // new_default is the only method of LTM's own. METH_STATIC lets it be called on the class, and
    // it returns a new LTM built from LTM{}.
    static auto table = with_conversions<LTM>({
        {"new_default", &static_new_default<LTM, [] { return LTM{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot ltm_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<LTM, ltm_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<LTM, ltm_repr>)},
};

}  // namespace

PyTypeObject* Class<LTM>::create() noexcept {
    return make_type({qualified, name, "(val)", sizeof(Object<LTM>), &dealloc<LTM>,
                      &constructor<LTM, ltm_new_params, ltm_from_args>, ltm_getset, ltm_method_table(), ltm_slots});
}

}  // namespace vantrel::py
