// The per-thread step counter of a counting build.
#include "work_count.hpp"

#if defined(CORVANE_COUNT_WORK)
namespace corvane::work {

namespace detail {
thread_local Counter g_counter;
}  // namespace detail

std::uint64_t steps() noexcept { return detail::g_counter.steps; }

std::uint64_t take_largest_reading() noexcept {
    const std::uint64_t largest = detail::g_counter.largest;
    detail::g_counter.largest = 0;
    return largest;
}

void set_memo(bool on) noexcept { detail::g_counter.memo_off = !on; }
void set_index(bool on) noexcept { detail::g_counter.index_off = !on; }

}  // namespace corvane::work
#endif
