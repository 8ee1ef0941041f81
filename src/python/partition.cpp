// Partitions: the class `partition`, read from one "auth partition" block.
#include <string>

#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"

namespace vantrel::py {

namespace {

constexpr Params partition_new_params{"partition", "__new__", input_names, 1};

// Shared by str and repr so both show the same text: name "Common" and rd 0 give "name=Common,
// rd=0", with rd written in decimal by std::to_string.
std::string partition_text(const Partition& p) { return "name=" + p.name + ", rd=" + std::to_string(p.rd); }

Ref partition_str(const Object<Partition>& o) { return to_py_str(partition_text(o.rec)); }

// The closing parenthesis has no opening one; scripts match on this text.
Ref partition_repr(const Object<Partition>& o) {
    return to_py_str("Partition: " + hex_address(&o) + " , " + partition_text(o.rec) + ")");
}

PyGetSetDef partition_getset[] = {
    attr<&Partition::name>("name"),
    attr<&Partition::rd>("rd"),
    attr<&Partition::description>("description"),
    {},
};

PyMethodDef* partition_method_table() {
    // The table is built once, on the first call, and kept in a function-local static, so the
    // pointer handed to the type stays valid for the life of the program.
    static auto table = with_conversions<Partition>();
    return table.data();
}

const PyType_Slot partition_slots[] = {
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<Partition, partition_repr>)},
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<Partition, partition_str>)},
};

}  // namespace

PyTypeObject* Class<Partition>::create() noexcept {
    // The constructor binds one argument under input_names and passes it to
    // block_from_input<corvane::Partition>, which reads the record; "(input)" is the text
    // signature Python shows for the class.
    return make_type({qualified, name, "(input)", sizeof(Object<Partition>), &dealloc<Partition>,
                      &constructor<Partition, partition_new_params, block_from_input<corvane::Partition>>,
                      partition_getset, partition_method_table(), partition_slots});
}

}  // namespace vantrel::py
