// Counting: steps of a parse read from the work counter, and the curves of
// steps a byte measured from the search size up while they grow.
#include "curve.hpp"

#include <string>

#include "corvane/work.hpp"

namespace growth_search {

namespace {

// A size is measured only if its parse would take at most this many steps
// were the curve quadratic: past it, a growth that held so far is taken as
// it is, as the parse would take seconds.
constexpr double kStepBudget = 3e8;

// Whether the next size of `c` is cheap enough to measure.
bool affordable(const Curve& c, std::size_t size) {
    const double next = static_cast<double>(size << (2 * c.at.size()));
    return c.at.back() * 4 * next <= kStepBudget;
}

}  // namespace

std::uint64_t steps_of(const counted::Parser& p, std::string_view text) {
    const std::uint64_t before = corvane::work::steps();
    (void)p.parse(text);
    return corvane::work::steps() - before;
}

double per_byte(std::uint64_t steps, std::size_t size) {
    return static_cast<double>(steps) / static_cast<double>(size + 1);
}

void extend(const counted::Parser& p, const counted::Family& f, std::size_t size, double by, Curve& c) {
    while (c.at.size() < kPoints && c.growth(c.at.size() - 2) >= by && affordable(c, size)) {
        const std::string text = f.text(size << (2 * c.at.size()));
        c.at.push_back(per_byte(steps_of(p, text), text.size()));
    }
}

bool is_lead(const Curve& c, std::size_t size, double margin) {
    return c.least_growth() >= margin && (c.at.size() == kPoints || !affordable(c, size));
}

Curve curve_of(const counted::Parser& p, const counted::Family& f, std::size_t size) {
    const std::string a = f.text(size), b = f.text(4 * size);
    return Curve{{per_byte(steps_of(p, a), a.size()), per_byte(steps_of(p, b), b.size())}};
}

}  // namespace growth_search
