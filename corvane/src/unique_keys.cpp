// The seed of the key lists' index (unique_keys.hpp).
#include "corvane/unique_keys.hpp"

#include <sys/random.h>

#include <chrono>
#include <cstdint>

namespace corvane::detail {

// Computes the seed once per process, thread-safely on the first call, since it is a
// function-local static; every later call returns that same value.
std::uint64_t key_hash_seed() noexcept {
    static const std::uint64_t seed = [] {
        std::uint64_t s = 0;
        // With GRND_NONBLOCK, getrandom fails instead of blocking; a failure or short read falls
        // back to the steady clock's tick count.
        if (getrandom(&s, sizeof s, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof s))
            s = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return s ^ 0x9E3779B97F4A7C15u;
    }();
    return seed;
}

}  // namespace corvane::detail
