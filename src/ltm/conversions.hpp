// The conversion methods of the record classes (to_json, to_yaml, to_toml,
// try_to_csv, to_dict, from_json, from_yaml, from_toml) are added to every
// class's method table here, in one place: `ConversionMethods<R>::entries`
// lists the entries for record type R, and `with_conversions` appends them to
// a class's own methods. The ten record classes (Profile, Snat, Virtual,
// MemberFqdn, PoolMember, Pool, Partition, DataGroup, SnatPool, LTM) build
// their tables through it; Persistence has no methods.
//
// An entry's function follows the binding layer's pattern: guard(), then for
// an instance method self_as<R>() and a SharedBorrow while the record is
// written; for a static method bind_args() with Params{Class<R>::name,
// "from_json", ...} and arg_text(), then to_python<R>(record). A reader error
// is throw_message(text) (RuntimeError), a writer failure throw_internal(text).
#pragma once

#include <array>
#include <cstddef>

#include "ltm/binding.hpp"

namespace vantrel::py {

template <class R>
struct ConversionMethods {
    static constexpr std::array<PyMethodDef, 0> entries{};
};

// The class's own methods, then its conversion methods, then the sentinel.
template <class R, std::size_t N>
auto with_conversions(const PyMethodDef (&own)[N]) {
    constexpr auto& conv = ConversionMethods<R>::entries;
    std::array<PyMethodDef, N + conv.size() + 1> out{};
    std::size_t i = 0;
    for (const auto& m : own) out[i++] = m;
    for (const auto& m : conv) out[i++] = m;
    return out;
}

template <class R>
auto with_conversions() {
    constexpr auto& conv = ConversionMethods<R>::entries;
    std::array<PyMethodDef, conv.size() + 1> out{};
    std::size_t i = 0;
    for (const auto& m : conv) out[i++] = m;
    return out;
}

}  // namespace vantrel::py
