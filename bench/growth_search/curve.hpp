// Counting: a parser's exact steps on a text, and the curve of its steps a
// byte over growing sizes that tells a lead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "counted.hpp"

namespace growth_search {

namespace counted = corvane::counted;

inline const std::vector<counted::Parser>& parsers() { return counted::parsers(); }

std::uint64_t steps_of(const counted::Parser& p, std::string_view text);

double per_byte(std::uint64_t steps, std::size_t size);

// Steps a byte of one parser on one text family at the search size s and at
// 4, 16, ... times it, as far as measured.
struct Curve {
    std::vector<double> at;  // at[k]: at s × 4^k

    // The growth from s × 4^k to 4 times that.
    double growth(std::size_t k) const { return at[k] > 0 ? at[k + 1] / at[k] : 0; }
    double least_growth() const {
        double least = growth(0);
        for (std::size_t k = 1; k + 1 < at.size(); ++k) least = std::min(least, growth(k));
        return least;
    }
};

// A curve goes up to s × 4^(kPoints - 1) (2 MB from 2 KB): steps a byte
// that jump between two sizes (a table set up for texts past some size) and
// then stay flat grow at a few pairs of small sizes, and only a longer curve
// tells them from growth that goes on.
constexpr std::size_t kPoints = 6;
// A growth of this much at each pair so far is measured at the next size too,
// so that an elite's score is its least growth.
constexpr double kLook = 1.05;

// Measures `c` at larger sizes while it grows by at least `by` at each pair
// and the next size is affordable.
void extend(const counted::Parser& p, const counted::Family& f, std::size_t size, double by, Curve& c);

// A lead grows by the margin at every pair of sizes measured, up to kPoints
// or to a size too costly to measure.
bool is_lead(const Curve& c, std::size_t size, double margin);

Curve curve_of(const counted::Parser& p, const counted::Family& f, std::size_t size);

}  // namespace growth_search
