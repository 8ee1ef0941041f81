// The twelve Python classes: which record each one holds, its Python name,
// and the helpers that several class families share (object paths).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "python/binding.hpp"
#include "records/records.hpp"

namespace vantrel {

// The value of an `LtmPath` object: one object path held as its text. Other
// records keep their path fields as plain text and hand them out as new
// `LtmPath` objects.
struct LtmPath {
    std::string text;
};

}  // namespace vantrel

namespace vantrel::py {

#define VANTREL_CLASS(Record, PyName)                              \
    template <>                                                    \
    struct Class<Record> {                                         \
        static constexpr const char* name = PyName;                \
        static constexpr const char* qualified = "builtins." PyName; \
        static PyTypeObject* create() noexcept;                    \
    }

VANTREL_CLASS(LTM, "LTM");
VANTREL_CLASS(Partition, "partition");
VANTREL_CLASS(PoolMember, "PoolMember");
VANTREL_CLASS(MemberFqdn, "MemberFqdn");
VANTREL_CLASS(Pool, "Pool");
VANTREL_CLASS(Virtual, "Virtual");
VANTREL_CLASS(Snat, "Snat");
VANTREL_CLASS(SnatPool, "SnatPool");
VANTREL_CLASS(LtmPath, "LtmPath");
VANTREL_CLASS(DataGroup, "DataGroup");
VANTREL_CLASS(Profile, "Profile");
VANTREL_CLASS(Persistence, "Persistence");

#undef VANTREL_CLASS

// Object-path fields: read as a new `LtmPath`; assigned from an `LtmPath`
// object only, whose text is copied unchanged.
struct PathConv {
    static Ref to_py(const Text& text) { return to_python(LtmPath{text.str()}); }
    static Text from_py(PyObject* v) { return Text(from_python<LtmPath>(v).text); }
};

// Readings of a stored path text under the object-path pattern.
namespace path {

// The partition capture, else `fallback`.
std::optional<std::string_view> partition_or(std::string_view path, std::optional<std::string_view> fallback);

// "/" + partition + "/" + the rest, or the message error "Invalid partition
// name!" when there is neither a partition capture nor a default.
std::string full_path_or_error(std::string_view path, std::optional<std::string_view> fallback);

}  // namespace path

}  // namespace vantrel::py
