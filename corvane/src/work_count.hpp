// Counting the parser's work (see corvane/work.hpp): inline calls that
// compile to nothing unless the build counts.
//
// A counting build also checks the argument of chain_memo.hpp as it goes. It
// sorts each step into one of two kinds: a step of the reading under way (an
// element of a chain, a top-level item, a single-object parse), or a step of
// one of the kinds the argument bounds over the whole parse (work::Global).
// Each reading's own steps, those of the readings nested in it that succeed
// left out, must stay within work::kReadingSteps; each kind of the second
// within its budget; the element readings at each (chain kind, position)
// within one in each mode (quick, logged, exact). A parse that breaks
// one of these with the memo and the index on stops the process with a
// message; with either turned off (the tests that show what the bound owes
// to them) it is only reported (work::take_report).
//
// CORVANE_WORK_CHECK states an invariant of the parse. Counting and debug
// builds stop the process when it does not hold; release builds do not test
// it. CORVANE_WORK_GUARD states one whose breach would make the memo read
// wrongly (outside its log, or an outcome that no reading gave): it stops
// counting and debug builds as a check does, and in release builds it is
// tested too and gives whether it holds, so that the caller lets the memo go
// (ChainMemo::breach) and the object is read again without it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "corvane/work.hpp"

#if defined(CORVANE_COUNT_WORK) || !defined(NDEBUG)
#define CORVANE_WORK_CHECKED 1
#define CORVANE_WORK_CHECK(cond, what)                                          \
    do {                                                                        \
        if (!(cond)) ::corvane::work::detail::broken(what, __FILE__, __LINE__); \
    } while (false)
#else
#define CORVANE_WORK_CHECKED 0
#define CORVANE_WORK_CHECK(cond, what) \
    do {                               \
    } while (false)
#endif
#define CORVANE_WORK_GUARD(cond, what) (::corvane::work::detail::holds((cond), what, __FILE__, __LINE__))

namespace corvane::work::detail {

// Stops the process: an invariant of the parse does not hold.
[[noreturn]] void broken(const char* what, const char* file, int line) noexcept;

inline constexpr bool kChecked = CORVANE_WORK_CHECKED != 0;

// CORVANE_WORK_GUARD: `cond`, after stopping a checked build where it fails.
inline bool holds(bool cond, [[maybe_unused]] const char* what, [[maybe_unused]] const char* file,
                  [[maybe_unused]] int line) noexcept {
    if constexpr (kChecked) {
        if (!cond) broken(what, file, line);
    }
    return cond;
}

// Steps for `bytes` bytes of one operation: one per 64 bytes, at least one.
constexpr std::uint64_t blocks(std::size_t bytes) noexcept { return bytes <= 64 ? 1 : (bytes + 63) / 64; }

#if defined(CORVANE_COUNT_WORK)
struct Counter {
    struct Frame {
        std::uint64_t start;
        std::uint64_t global_start;
        std::uint64_t nested;  // steps of nested readings that succeeded
    };
    static constexpr std::size_t kDepth = 64;
    std::uint64_t steps = 0;
    std::uint64_t global = 0;  // all kinds of the second
    std::uint64_t by_kind[kGlobals] = {};
    std::uint64_t largest = 0;  // the most own steps of one reading
    std::size_t depth = 0;
    Frame frames[kDepth];
    bool memo_off = false;
    bool index_off = false;
};
extern thread_local Counter g_counter;

inline void add(std::uint64_t steps) noexcept { g_counter.steps += steps; }
inline void add_global(Global kind, std::uint64_t steps) noexcept {
    g_counter.steps += steps;
    g_counter.global += steps;
    g_counter.by_kind[static_cast<std::size_t>(kind)] += steps;
}
inline void call(std::size_t bytes) noexcept { add(blocks(bytes)); }
inline void call_global(Global kind, std::size_t bytes) noexcept { add_global(kind, blocks(bytes)); }
inline bool memo_off() noexcept { return g_counter.memo_off; }
inline bool index_off() noexcept { return g_counter.index_off; }

// A reading begins; it ends with close_reading, `kept` when it is an element
// that succeeded (its steps are then its own, not its parent's).
inline void open_reading() noexcept {
    Counter& c = g_counter;
    if (c.depth < Counter::kDepth) c.frames[c.depth] = Counter::Frame{c.steps, c.global, 0};
    ++c.depth;
}
void reading_over_bound(std::uint64_t own) noexcept;
inline void close_reading(bool kept) noexcept {
    Counter& c = g_counter;
    CORVANE_WORK_CHECK(c.depth > 0, "a reading closed that was not opened");
    if (--c.depth >= Counter::kDepth) return;  // deeper than the frames kept: counted in the frame above
    const Counter::Frame& f = c.frames[c.depth];
    const std::uint64_t total = (c.steps - f.start) - (c.global - f.global_start);
    const std::uint64_t own = total - f.nested;
    if (own > kReadingSteps) reading_over_bound(own);
    if (own > c.largest) c.largest = own;
    if (c.depth > 0 && c.depth <= Counter::kDepth) c.frames[c.depth - 1].nested += kept ? total : f.nested;
}

// An element of `kind` read at `pos` in `mode` (0 quick, 1 logged, 2
// exact: Ctx::Mode), and whether it succeeded. `kind` is a chain kind's
// number.
void note_reading(std::size_t kind, std::uint32_t pos, int mode, bool succeeded) noexcept;
// An exact reading found nothing known where it had to (chain_memo.hpp, R3).
void exact_reading_unknown() noexcept;

// One parse of a text: its premises and budgets are checked when it ends.
class Parse {
public:
    explicit Parse(std::size_t size) noexcept;
    ~Parse();
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;

private:
    std::size_t size_;
    std::size_t depth_;
    std::uint64_t steps_;
    std::uint64_t by_kind_[kGlobals];
    int exceptions_;
    bool outer_;
};
#else
inline void add(std::uint64_t) noexcept {}
inline void add_global(Global, std::uint64_t) noexcept {}
inline void call(std::size_t) noexcept {}
inline void call_global(Global, std::size_t) noexcept {}
inline bool memo_off() noexcept { return false; }
inline bool index_off() noexcept { return false; }
inline void open_reading() noexcept {}
inline void close_reading(bool) noexcept {}
inline void note_reading(std::size_t, std::uint32_t, int, bool) noexcept {}
inline void exact_reading_unknown() noexcept {}
class Parse {
public:
    explicit Parse(std::size_t) noexcept {}
};
#endif

// A reading for the length of a scope: a top-level item, whose steps are its
// own, or a whole parse.
struct Reading {
    Reading() noexcept { open_reading(); }
    ~Reading() { close_reading(true); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

}  // namespace corvane::work::detail
