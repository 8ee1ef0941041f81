// Pools and their members: the classes MemberFqdn, PoolMember and Pool.
#include <array>

#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"
#include "records/text.hpp"

namespace vantrel::py {

namespace {

// Argument names for the MemberFqdn and PoolMember constructors, which both take a name.
constexpr const char* name_names[] = {"name"};
// Used by both Pool methods, get_full_path and get_partition.
constexpr const char* default_partition_names[] = {"default_partition"};

// ---- MemberFqdn ----------------------------------------------------------------

constexpr Params fqdn_new_params{"MemberFqdn", "__new__", name_names, 1};

// The default settings under the given name.
MemberFqdn fqdn_from_args(PyObject* const* args) {
    // Only the name is set; autopopulate and any other field keep their defaults.
    MemberFqdn f;
    // Stored as given, without the trimming that PoolMember applies to its name.
    f.name = arg_text(args[0], "name");
    return f;
}

Ref fqdn_str(const Object<MemberFqdn>& o) { return to_py_str(o.rec.name); }

Ref fqdn_repr(const Object<MemberFqdn>& o) {
    return to_py_str("MemberFqdn: " + hex_address(&o) + ",  " + o.rec.name);
}

PyGetSetDef fqdn_getset[] = {
    attr<&MemberFqdn::autopopulate>("autopopulate"),
    attr<&MemberFqdn::name>("name"),
    {},
};

PyMethodDef* fqdn_method_table() {
    static auto table = with_conversions<MemberFqdn>();
    return table.data();
}

const PyType_Slot fqdn_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<MemberFqdn, fqdn_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<MemberFqdn, fqdn_repr>)},
};

// ---- PoolMember ----------------------------------------------------------------

constexpr Params member_new_params{"PoolMember", "__new__", name_names, 1};

PoolMember member_from_args(PyObject* const* args) {
    PoolMember m;
    // White space is trimmed before storing, so " web1 " becomes "web1".
    m.name = Text(trim_white_space(arg_text(args[0], "name")));
    return m;
}

// The IPv4 address of a destination "[/partition/]a.b.c.d[%rd]:port". A
// bare address, with the same optional prefix and route domain and nothing
// after it, gives its address too: members read from configuration text
// have exactly that form.
std::string destination_ip(std::string_view destination) {
    // A destination with a port is parsed as it stands, and its address is returned directly.
    if (auto r = corvane::parse_destination(destination)) return std::move(r.value().address);
    std::string with_port;
    // Two extra bytes make room for the ":0" appended below.
    with_port.reserve(destination.size() + 2);
    with_port.append(destination).append(":0");
    auto r = corvane::parse_destination(with_port);
    // Points at the '0' just after the appended ':', at offset destination.size() + 1.
    const char* added_port = with_port.data() + destination.size() + 1;
    if (r && r.rest().empty() && r.value().port.data() == added_port && r.value().port.size() == 1)
        return std::move(r.value().address);
    // Any text that passes neither parse gives "", which get_dest_ip returns as an empty str.
    return {};
}

Ref member_get_dest_ip(const Object<PoolMember>& o) { return to_py_str(destination_ip(o.rec.destination)); }

Ref member_str(const Object<PoolMember>& o) { return to_py_str(o.rec.name); }

Ref member_repr(const Object<PoolMember>& o) {
    return to_py_str("PoolMember: " + hex_address(&o) + ",  " + o.rec.name);
}

PyGetSetDef member_getset[] = {
    attr<&PoolMember::name, PathConv>("name"),
    attr<&PoolMember::destination>("destination"),
    attr<&PoolMember::priority_group>("priority_group"),
    attr<&PoolMember::session>("session"),
    attr<&PoolMember::state>("state"),
    attr<&PoolMember::fqdn>("fqdn"),
    attr<&PoolMember::monitor>("monitor"),
    attr<&PoolMember::ratio>("ratio"),
    {},
};

PyMethodDef* member_method_table() {
    // Adds a static new_default, which returns a default-constructed PoolMember, and get_dest_ip
    // to the shared conversion methods.
    static auto table = with_conversions<PoolMember>({
        {"new_default", &static_new_default<PoolMember, [] { return PoolMember{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
        {"get_dest_ip", &method_noargs<PoolMember, member_get_dest_ip>, METH_NOARGS, "get_dest_ip($self)\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot member_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<PoolMember, member_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<PoolMember, member_repr>)},
};

// ---- Pool ------------------------------------------------------------------------

constexpr Params pool_new_params{"Pool", "__new__", input_names, 1};
// The 0 means default_partition may be omitted; the same holds for get_partition below.
constexpr Params get_full_path_params{"Pool", "get_full_path", default_partition_names, 0};
constexpr Params get_partition_params{"Pool", "get_partition", default_partition_names, 0};

// Where the stored name has no partition part, the pool's own partition
// field (when not blank) comes before the caller's default: a pool read from
// "ltm pool /Tenant/web" keeps "web" as its name and "Tenant" there.
std::optional<std::string_view> own_partition_or(const Pool& pool, std::optional<std::string_view> fallback) {
    // A blank partition field counts as unset, so the caller's default is used instead.
    if (!is_blank(pool.partition)) return pool.partition;
    return fallback;
}

Ref pool_get_partition(const Object<Pool>& o, PyObject* const* args) {
    auto fallback = arg_optional_text(args[0], "default_partition");
    // A partition written in the name itself comes first. A name of "web" with a blank partition
    // field and default "Common" gives "Common".
    auto p = path::partition_or(o.rec.name, own_partition_or(o.rec, fallback));
    // When neither the name, the field nor the caller supplies a partition, the partition of a
    // default-constructed Pool record is returned.
    return to_py_str(p.value_or(default_record<Pool>().partition));
}

Ref pool_get_full_path(const Object<Pool>& o, PyObject* const* args) {
    auto fallback = arg_optional_text(args[0], "default_partition");
    // Uses the same order of partitions as get_partition: the name's own, then the field, then the
    // caller's default.
    return to_py_str(path::full_path_or_error(o.rec.name, own_partition_or(o.rec, fallback)));
}

Ref pool_str(const Object<Pool>& o) { return to_py_str(o.rec.name); }

Ref pool_repr(const Object<Pool>& o) { return to_py_str("Pool: " + hex_address(&o) + ",  " + o.rec.name); }

// The name goes through PathConv. Partition is the only entry with a setter but no getter.
PyGetSetDef pool_getset[] = {
    attr<&Pool::name, PathConv>("name"),
    attr<&Pool::members>("members"),
    attr<&Pool::monitor>("monitor"),
    attr<&Pool::description>("description"),
    attr<&Pool::min_active_members>("min_active_members"),
    attr<&Pool::lb_mode>("lb_mode"),
    // Assignable, not readable.
    {"partition", nullptr, &set_field<&Pool::partition>, nullptr, nullptr},
    {},
};

PyMethodDef* pool_method_table() {
    // Both methods take default_partition by position or keyword; get_full_path_params and
    // get_partition_params bind it before the handlers run.
    static auto table = with_conversions<Pool>({
        {"get_full_path",
         as_method(&method_args<Pool, get_full_path_params, pool_get_full_path>),
         METH_FASTCALL | METH_KEYWORDS, "get_full_path($self, default_partition=None)\n--\n\n"},
        {"get_partition",
         as_method(&method_args<Pool, get_partition_params, pool_get_partition>),
         METH_FASTCALL | METH_KEYWORDS, "get_partition($self, default_partition=None)\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot pool_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<Pool, pool_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<Pool, pool_repr>)},
};

}  // namespace

PyTypeObject* Class<MemberFqdn>::create() noexcept {
    // MemberFqdn is built from one name argument, so Python shows the signature "(name)".
    return make_type({qualified, name, "(name)", sizeof(Object<MemberFqdn>), &dealloc<MemberFqdn>,
                      &constructor<MemberFqdn, fqdn_new_params, fqdn_from_args>, fqdn_getset, fqdn_method_table(),
                      fqdn_slots});
}

PyTypeObject* Class<PoolMember>::create() noexcept {
    // Built like MemberFqdn from a name; its new_default static gives a record with no name set.
    return make_type({qualified, name, "(name)", sizeof(Object<PoolMember>), &dealloc<PoolMember>,
                      &constructor<PoolMember, member_new_params, member_from_args>, member_getset,
                      member_method_table(), member_slots});
}

PyTypeObject* Class<Pool>::create() noexcept {
    // Pool has no new_default and is built only from one configuration block, through
    // block_from_input<corvane::Pool>.
    return make_type({qualified, name, "(input)", sizeof(Object<Pool>), &dealloc<Pool>,
                      &constructor<Pool, pool_new_params, block_from_input<corvane::Pool>>, pool_getset,
                      pool_method_table(), pool_slots});
}

}  // namespace vantrel::py
