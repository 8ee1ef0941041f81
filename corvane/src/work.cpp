// The per-thread step counter of a counting build, and the checks of the
// argument's premises and budgets at the end of every parse.
#include "work_count.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace corvane::work::detail {

void broken(const char* what, const char* file, int line) noexcept {
    std::fprintf(stderr, "corvane: %s (%s:%d)\n", what, file, line);
    std::abort();
}

}  // namespace corvane::work::detail

#if defined(CORVANE_COUNT_WORK)
namespace corvane::work {

namespace detail {

thread_local Counter g_counter;

namespace {

// What the parses of this thread showed since the last take_report(), and
// the counts of the parse under way: for each chain kind and position, two
// bits each of ordinary readings that succeeded, that failed, and exact
// readings. The tables are the parse's own memory, not the parser's: they
// come from malloc, which the work probe does not count.
struct Premises {
    Report report;
    std::uint8_t* readings[kChainKinds] = {};
    std::size_t size = 0;  // positions in each table
    bool active = false;   // a parse is under way with its tables
    std::string violation;

    void violated(const std::string& what) {
        if (violation.empty()) violation = what;
    }
};
thread_local Premises g_premises;

const char* const kGlobalNames[kGlobals] = {"index blocks", "index pages",   "memo pages", "memo entries",
                                            "values",       "object values", "top level",  "destination"};

}  // namespace

void reading_over_bound(std::uint64_t own) noexcept {
    try {
        g_premises.violated("a reading took " + std::to_string(own) + " steps of its own");
    } catch (...) {
    }
}

void note_reading(std::size_t kind, std::uint32_t pos, int mode, bool succeeded) noexcept {
    Premises& p = g_premises;
    if (!p.active || kind >= kChainKinds || pos >= p.size) return;
    if (p.readings[kind] == nullptr) {
        p.readings[kind] = static_cast<std::uint8_t*>(std::calloc(p.size, 1));
        if (p.readings[kind] == nullptr) return;  // no memory to check with: not checked
    }
    // Two bits each: quick readings, logged ones that succeeded, logged ones
    // that failed, exact ones.
    std::uint8_t& cell = p.readings[kind][pos];
    const unsigned shift = mode == 0 ? 0 : mode == 2 ? 6 : succeeded ? 2 : 4;
    const unsigned count = std::min(3u, ((cell >> shift) & 3u) + 1);
    cell = static_cast<std::uint8_t>((cell & ~(3u << shift)) | (count << shift));
    const std::uint64_t quick = cell & 3u, successes = (cell >> 2) & 3u, failures = (cell >> 4) & 3u,
                        exact = (cell >> 6) & 3u;
    Report& r = p.report;
    r.quick_readings = std::max(r.quick_readings, quick);
    r.successes = std::max(r.successes, successes);
    r.failures = std::max(r.failures, failures);
    r.exact_readings = std::max(r.exact_readings, exact);
    try {
        const char* twice = quick > 1                  ? "an element read twice quickly"
                            : successes + failures > 1 ? "an element read twice logged"
                            : exact > 1                ? "an element read twice in exact mode"
                                                       : nullptr;
        if (twice != nullptr) {
            p.violated(std::string(twice) + " (kind " + std::to_string(kind) + ", position " + std::to_string(pos) +
                       ")");
        }
    } catch (...) {
    }
}

void exact_reading_unknown() noexcept {
    try {
        g_premises.violated("an exact reading of an element that nothing is known of");
    } catch (...) {
    }
}

Parse::Parse(std::size_t size) noexcept
    : size_(size), depth_(g_counter.depth), steps_(g_counter.steps), exceptions_(std::uncaught_exceptions()) {
    std::copy(std::begin(g_counter.by_kind), std::end(g_counter.by_kind), by_kind_);
    Premises& p = g_premises;
    outer_ = !p.active;
    if (outer_) {
        p.active = true;
        p.size = size + 1;
        p.violation.clear();
    }
}

Parse::~Parse() {
    Premises& p = g_premises;
    Counter& c = g_counter;
    const bool unwinding = std::uncaught_exceptions() > exceptions_;
    if (unwinding) c.depth = depth_;  // the readings the exception left open
    if (!outer_) return;
    for (std::uint8_t*& table : p.readings) {
        std::free(table);
        table = nullptr;
    }
    p.active = false;
    if (unwinding) return;  // a parse cut short by an exception checks nothing
    try {
        CORVANE_WORK_CHECK(c.depth == depth_, "readings left open at the end of a parse");
        const std::uint64_t n = size_;
        for (std::size_t k = 0; k < kGlobals; ++k) {
            const std::uint64_t used = c.by_kind[k] - by_kind_[k];
            const std::uint64_t budget = kBudgets[k].per_64_bytes * n / 64 + kBudgets[k].constant;
            const double share = budget == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(budget);
            p.report.largest_share[k] = std::max(p.report.largest_share[k], share);
            if (used > budget) {
                p.violated(std::string(kGlobalNames[k]) + " took " + std::to_string(used) + " steps, its budget " +
                           std::to_string(budget));
            }
        }
        if (n < kBoundedText && c.steps - steps_ > bound(n)) {
            p.violated("a parse of " + std::to_string(n) + " bytes took " + std::to_string(c.steps - steps_) +
                       " steps");
        }
        if (!p.violation.empty()) {
            if (p.report.violation.empty()) p.report.violation = p.violation;
            // The premises hold by design with the memo and the index on:
            // a parse that breaks one is a fault to stop at.
            if (!c.memo_off && !c.index_off && n < kBoundedText) broken(p.violation.c_str(), __FILE__, __LINE__);
        }
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace detail

std::uint64_t steps() noexcept { return detail::g_counter.steps; }

std::uint64_t take_largest_reading() noexcept {
    const std::uint64_t largest = detail::g_counter.largest;
    detail::g_counter.largest = 0;
    return largest;
}

Report take_report() {
    Report r = std::move(detail::g_premises.report);
    r.largest_reading = take_largest_reading();
    detail::g_premises.report = Report{};
    return r;
}

void set_memo(bool on) noexcept { detail::g_counter.memo_off = !on; }
void set_index(bool on) noexcept { detail::g_counter.index_off = !on; }

}  // namespace corvane::work
#endif
