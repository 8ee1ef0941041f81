// The conversion methods of the record classes (to_json, to_yaml, to_toml,
// try_to_csv, to_dict, from_json, from_yaml, from_toml) are added to every
// class's method table here, in one place: `ConversionMethods<R>::entries`
// lists the entries for record type R, and `with_conversions` appends them to
// a class's own methods. The ten record classes (Profile, Snat, Virtual,
// MemberFqdn, PoolMember, Pool, Partition, DataGroup, SnatPool, LTM) build
// their tables through it; Persistence has no methods. A class keeps its
// table as a function-local static that its type-object creation asks for,
// so nothing is built when the library is loaded.
//
// An entry's function follows the binding layer's pattern: guard(), then for
// an instance method self_as<R>() and a SharedBorrow while the record is
// written; for a static method bind_args() with Params{Class<R>::name,
// "from_json", ...} and arg_text(), then to_python<R>(record). A reader error
// is throw_message(text) (RuntimeError), a writer failure throw_internal(text).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>

#include "python/binding.hpp"
#include "python/reader_methods.hpp"
#include "python/writer_methods.hpp"

namespace vantrel::py {

// The entry groups one after the other.
template <std::size_t... N>
std::array<PyMethodDef, (N + ...)> join_entries(const std::array<PyMethodDef, N>&... groups) {
    std::array<PyMethodDef, (N + ...)> out{};
    std::size_t i = 0;
    ((std::copy(groups.begin(), groups.end(), out.begin() + static_cast<std::ptrdiff_t>(i)), i += N), ...);
    return out;
}

template <class R>
struct ConversionMethods {
    // The writers' entries, then the readers'. A function, not a table: a
    // static method's entry casts its function pointer to the table's type,
    // so it is no constant, and a table instantiated from a template has no
    // set order of initialisation against the class tables that copy it.
    static auto entries() {
        return join_entries(
            writer_methods<R>,
            std::array{
                from_text_method<R, JsonReader>(),
                from_text_method<R, YamlReader>(),
                from_text_method<R, TomlReader>(),
            });
    }
};

// The class's own methods, then its conversion methods, then the sentinel.
template <class R, std::size_t N>
auto with_conversions(const PyMethodDef (&own)[N]) {
    const auto conv = ConversionMethods<R>::entries();
    std::array<PyMethodDef, N + std::tuple_size_v<decltype(conv)> + 1> out{};
    std::size_t i = 0;
    for (const auto& m : own) out[i++] = m;
    for (const auto& m : conv) out[i++] = m;
    return out;
}

template <class R>
auto with_conversions() {
    const auto conv = ConversionMethods<R>::entries();
    std::array<PyMethodDef, std::tuple_size_v<decltype(conv)> + 1> out{};
    std::size_t i = 0;
    for (const auto& m : conv) out[i++] = m;
    return out;
}

}  // namespace vantrel::py
