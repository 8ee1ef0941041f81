// Virtual servers and the small records they refer to: the classes Profile,
// Persistence, Snat and Virtual.
#include "python/classes.hpp"

#include <array>

#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/text.hpp"

namespace vantrel::py {

namespace {

// ---- Profile ---------------------------------------------------------------

constexpr Params profile_new_params{"Profile", "__new__", {}, 0};

// The constructor takes no arguments and gives a default Profile; its fields are set afterwards
// through the attributes.
Profile profile_from_args(PyObject* const*) { return Profile{}; }

// The context is shown quoted and escaped as parse errors show text.
void write_profile_text(std::string& out, const Profile& p) {
    // A profile named "tcp" with no context gives "name: tcp, context: None"; with a context, the
    // quoted text appears inside "Some(...)".
    out.append("name: ").append(p.name).append(", context: ");
    if (p.context) {
        out += "Some(";
        corvane::write_quoted(out, *p.context);
        out += ')';
    } else {
        out += "None";
    }
}

Ref profile_str(const Object<Profile>& o) {
    std::string s;
    write_profile_text(s, o.rec);
    return to_py_str(s);
}

Ref profile_repr(const Object<Profile>& o) {
    // The repr puts the address before the same text that str gives.
    std::string s = "Profile: " + hex_address(&o) + ", ";
    write_profile_text(s, o.rec);
    return to_py_str(s);
}

PyGetSetDef profile_getset[] = {
    attr<&Profile::name>("name"),
    attr<&Profile::context>("context"),
    {},
};

PyMethodDef* profile_method_table() {
    static auto table = with_conversions<Profile>({
        {"new_default", &static_new_default<Profile, [] { return Profile{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot profile_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<Profile, profile_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<Profile, profile_repr>)},
};

// ---- Persistence -----------------------------------------------------------

PyObject* persistence_new(PyTypeObject*, PyObject*, PyObject*) noexcept {
    // Any call to the class raises this error. Persistence also has no method table or slots, so
    // from Python only its two fields are read.
    PyErr_SetString(PyExc_TypeError, "No constructor defined");
    return nullptr;
}

// The Python attribute "default" maps to default_, because default is a C++ keyword.
PyGetSetDef persistence_getset[] = {
    attr<&Persistence::name>("name"),
    attr<&Persistence::default_>("default"),
    {},
};

// ---- Snat --------------------------------------------------------------------

constexpr Params snat_new_params{"Snat", "__new__", {}, 0};

// Like Profile, a Snat is created empty and filled in through its attributes.
Snat snat_from_args(PyObject* const*) { return Snat{}; }

// type_ "automap" with an empty pool gives "type: automap, pool: ".
std::string snat_text(const Snat& s) { return "type: " + s.type_ + ", pool: " + s.pool; }

Ref snat_str(const Object<Snat>& o) { return to_py_str(snat_text(o.rec)); }

Ref snat_repr_method(const Object<Snat>& o) {
    return to_py_str("Snat " + hex_address(&o) + ", " + snat_text(o.rec));
}

PyGetSetDef snat_getset[] = {
    attr<&Snat::type_>("type_"),
    attr<&Snat::pool>("pool"),
    {},
};

PyMethodDef* snat_method_table() {
    // The address-bearing text is reached by calling __repr_(). snat_slots sets only Py_tp_str, so
    // repr() keeps the type's default.
    static auto table = with_conversions<Snat>({
        {"new_default", &static_new_default<Snat, [] { return Snat{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
        {"__repr_", &method_noargs<Snat, snat_repr_method>, METH_NOARGS, "__repr_($self)\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot snat_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<Snat, snat_str>)},
};

// ---- Virtual -------------------------------------------------------------------

constexpr Params virtual_new_params{"Virtual", "__new__", input_names, 1};

// `name`, `destination` and `pool` are assigned as text, stored trimmed; a
// new name also sets `partition` to the name's partition part, or "".
template <auto M>
int set_virtual_path(PyObject* self, PyObject* value, void*) noexcept {
    // Setters report failure with -1; guard returns it when the body throws.
    return guard<int>(-1, [&] {
        // A null value means del, which is refused for these attributes.
        if (!value) throw_cannot_delete();
        Text text(trim_white_space(text_view(value)));
        auto& o = self_as<Virtual>(self);
        Text partition;
        // The partition is worked out before the borrow is taken. "/Common/vs1" gives "Common",
        // and a name with no partition part gives "".
        if constexpr (M == &Virtual::name) partition = path::partition_or(text, std::nullopt).value_or("");
        // The exclusive borrow is held while name and partition are both written, so they change
        // together.
        ExclusiveBorrow b(o);
        o.rec.*M = std::move(text);
        // Only the name setter touches partition; assigning destination or pool leaves it alone.
        if constexpr (M == &Virtual::name) o.rec.partition = std::move(partition);
        return 0;
    });
}

template <auto M>
constexpr PyGetSetDef virtual_path_attr(const char* name) {
    // Reads go through PathConv like the other path fields; writes trim the value and, for name,
    // update partition.
    return {name, &get_field<M, PathConv>, &set_virtual_path<M>, nullptr, nullptr};
}

Ref virtual_str(const Object<Virtual>& o) {
    return to_py_str("VS: " + o.rec.name + " , destination: " + o.rec.destination);
}

Ref virtual_repr(const Object<Virtual>& o) {
    return to_py_str("VS: " + hex_address(&o) + ", name: " + o.rec.name + " , destination: " + o.rec.destination);
}

// Partition stays directly assignable, so it can be set apart from the name; the next name
// assignment overwrites it.
PyGetSetDef virtual_getset[] = {
    virtual_path_attr<&Virtual::name>("name"),
    virtual_path_attr<&Virtual::destination>("destination"),
    attr<&Virtual::description>("description"),
    attr<&Virtual::partition>("partition"),
    attr<&Virtual::ip_protocol>("ip_protocol"),
    attr<&Virtual::creation_time>("creation_time"),
    attr<&Virtual::last_modified_time>("last_modified_time"),
    attr<&Virtual::profiles>("profiles"),
    attr<&Virtual::persist>("persist"),
    attr<&Virtual::fallback_persistance>("fallback_persistance"),
    attr<&Virtual::mask>("mask"),
    virtual_path_attr<&Virtual::pool>("pool"),
    attr<&Virtual::snat>("snat"),
    attr<&Virtual::translate_address>("translate_address"),
    attr<&Virtual::translate_port>("translate_port"),
    attr<&Virtual::vlans>("vlans"),
    attr<&Virtual::vlans_enabled>("vlans_enabled"),
    attr<&Virtual::source>("source"),
    attr<&Virtual::disabled>("disabled"),
    attr<&Virtual::rules>("rules"),
    attr<&Virtual::policies>("policies"),
    attr<&Virtual::fw_enforced_policy>("fw_enforced_policy"),
    attr<&Virtual::security_log_profiles>("security_log_profiles"),
    {},
};

PyMethodDef* virtual_method_table() {
    // Adds new_default, which gives a default-constructed Virtual without reading any input.
    static auto table = with_conversions<Virtual>({
        {"new_default", &static_new_default<Virtual, [] { return Virtual{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot virtual_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<Virtual, virtual_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<Virtual, virtual_repr>)},
};

}  // namespace

PyTypeObject* Class<Profile>::create() noexcept {
    return make_type({qualified, name, "()", sizeof(Object<Profile>), &dealloc<Profile>,
                      &constructor<Profile, profile_new_params, profile_from_args>, profile_getset,
                      profile_method_table(), profile_slots});
}

PyTypeObject* Class<Persistence>::create() noexcept {
    // No text signature, no method table and empty slots, so this type exposes only its two fields
    // and a constructor that raises.
    return make_type({qualified, name, nullptr, sizeof(Object<Persistence>), &dealloc<Persistence>, &persistence_new,
                      persistence_getset, nullptr, {}});
}

PyTypeObject* Class<Snat>::create() noexcept {
    return make_type({qualified, name, "()", sizeof(Object<Snat>), &dealloc<Snat>,
                      &constructor<Snat, snat_new_params, snat_from_args>, snat_getset, snat_method_table(),
                      snat_slots});
}

PyTypeObject* Class<Virtual>::create() noexcept {
    // Only Virtual among these classes is read from a configuration block; the others start from
    // defaults.
    return make_type({qualified, name, "(input)", sizeof(Object<Virtual>), &dealloc<Virtual>,
                      &constructor<Virtual, virtual_new_params, block_from_input<corvane::Virtual>>, virtual_getset,
                      virtual_method_table(), virtual_slots});
}

}  // namespace vantrel::py
