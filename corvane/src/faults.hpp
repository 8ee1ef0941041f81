// Faults forced into the parse by the tests of the memo's guards
// (corvane/tests/faults): the copy of the library built for them defines
// CORVANE_FAULTS, and a test arms one fault at a time, which strikes once,
// at its first chance. In every other build there are none: each hook is a
// constant false.
#pragma once

#include <cstdint>

namespace corvane::detail::fault {

enum class Fault : std::uint8_t {
    None,
    WrongAnswerExact,    // the memo answers a chain's failure in an exact reading (ChainRun::ahead_known)
    WrongAnswerWords,    // ... to a word list's chain, inside its object
    LoggedReadingFails,  // a logged reading fails however it went (parse_complete)
    CutFailurePair,      // an element's failure is logged without the first half of its pair
    SecondOutcome,       // an element read is entered with a second, different outcome (commit_since)
    UnendedChain,        // a chain of a logged reading never tells its end (ChainRun::finish)
    UnsettledPending,    // a chain's pending elements are left so at its end (ChainMemo::end_slow)
    ErrorInputOutside,   // an error is encoded with an input outside the text (Ctx::encode)
};

#if defined(CORVANE_FAULTS)
struct State {
    Fault armed = Fault::None;
    unsigned struck = 0;    // times an armed fault struck
    unsigned breaches = 0;  // times the memo was let go (ChainMemo::breach)
};
extern thread_local State g_state;

inline bool strikes(Fault f) noexcept {
    if (g_state.armed != f) return false;
    g_state.armed = Fault::None;
    ++g_state.struck;
    return true;
}
inline void breached() noexcept { ++g_state.breaches; }
#else
constexpr bool strikes(Fault) noexcept { return false; }
inline void breached() noexcept {}
#endif

}  // namespace corvane::detail::fault
