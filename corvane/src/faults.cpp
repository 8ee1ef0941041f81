// The armed fault of a build that forces them (faults.hpp); nothing in others.
#include "faults.hpp"

#if defined(CORVANE_FAULTS)
namespace corvane::detail::fault {

thread_local State g_state;

}  // namespace corvane::detail::fault
#endif
