// Internal data groups: the class DataGroup. Data groups are read from
// configuration text only as part of a whole configuration (LTM).
#include <string>

#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/text.hpp"

namespace vantrel::py {

namespace {

// Both names are bound by position or keyword into the constructor's argument slots in this order,
// so args[0] is name and args[1] is type.
constexpr const char* data_group_names[] = {"name", "type"};
constexpr Params data_group_new_params{"DataGroup", "__new__", data_group_names, 2};

// A new DataGroup gets only its name and type from the arguments. Records and description keep the
// values of a default-built DataGroup until they are assigned through their attributes.
DataGroup data_group_from_args(PyObject* const* args) {
    DataGroup dg;
    // The name goes through trim_white_space, while the type is stored exactly as given.
    dg.name = Text(trim_white_space(arg_text(args[0], "name")));
    // Error texts name this argument "type_", after the record's field.
    dg.type = Text(arg_text(args[1], "type_"));
    return dg;
}

Ref data_group_str(const Object<DataGroup>& o) { return to_py_str(o.rec.name); }

Ref data_group_repr(const Object<DataGroup>& o) {
    // Only the number of records is shown, not their contents, e.g. "DataGroup(name=dg1,
    // type=string, records=3)".
    return to_py_str("DataGroup(name=" + o.rec.name + ", type=" + o.rec.type +
                     ", records=" + std::to_string(o.rec.records.size()) + ")");
}

// The name converts through PathConv rather than its field type's default converter. The empty
// entry at the end is the sentinel CPython needs.
PyGetSetDef data_group_getset[] = {
    attr<&DataGroup::name, PathConv>("name"),
    attr<&DataGroup::records>("records"),
    attr<&DataGroup::description>("description"),
    attr<&DataGroup::type>("type"),
    {},
};

// DataGroup has no methods of its own, so its table holds only the conversion entries and the
// sentinel. It is built on the first call and kept static, so the returned pointer stays valid for
// as long as the type exists.
PyMethodDef* data_group_method_table() {
    static auto table = with_conversions<DataGroup>();
    return table.data();
}

const PyType_Slot data_group_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<DataGroup, data_group_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<DataGroup, data_group_repr>)},
};

}  // namespace

PyTypeObject* Class<DataGroup>::create() noexcept {
    return make_type({qualified, name, "(name, type)", sizeof(Object<DataGroup>), &dealloc<DataGroup>,
                      &constructor<DataGroup, data_group_new_params, data_group_from_args>, data_group_getset,
                      data_group_method_table(), data_group_slots});
}

}  // namespace vantrel::py
