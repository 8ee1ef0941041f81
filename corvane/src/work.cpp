// The per-thread step counter of a counting build.
#include "work_count.hpp"

#if defined(CORVANE_COUNT_WORK)
namespace corvane::work {

namespace detail {
thread_local std::uint64_t g_steps = 0;
thread_local bool g_memo_off = false;
thread_local bool g_index_off = false;
}  // namespace detail

std::uint64_t steps() noexcept { return detail::g_steps; }
void set_memo(bool on) noexcept { detail::g_memo_off = !on; }
void set_index(bool on) noexcept { detail::g_index_off = !on; }

}  // namespace corvane::work
#endif
