// Leads, and their rechecks at large sizes in a child process with a time
// limit, one child at a time beside the search.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "curve.hpp"
#include "genome.hpp"

namespace growth_search {

using Clock = std::chrono::steady_clock;

struct Lead {
    std::size_t parser;
    Genome genome;
    Curve search;                   // steps a byte in the search
    double seconds = 0;             // when it was found
    std::uint64_t evaluations = 0;  // children evaluated by then
    std::vector<double> recheck;    // steps a byte at each size read in time
    bool timed_out = false;
    bool failed = false;  // the child ended before reading every size
    bool survived = false;
};

// Reads a lead at the recheck sizes in a child process, one at a time, while
// the search goes on.
class Rechecks {
public:
    Rechecks(std::vector<std::size_t> sizes, double seconds, double margin)
        : sizes_(std::move(sizes)), limit_(seconds), margin_(margin) {}

    void add(Lead* lead) { queue_.push_back(lead); }
    bool idle() const { return pid_ < 0 && queue_.empty(); }

    // Moves the current child on: reads what it wrote, ends it when its time
    // is up, starts the next lead when it is done.
    void poll();

    const std::vector<std::size_t>& sizes() const { return sizes_; }

private:
    void start();
    void read_lines();
    // A lead survives when the child ran out of time (or failed: no proof
    // of linear work either), or when its steps a byte grow by the margin
    // between two sizes.
    void finish(bool timed_out, bool failed);

    std::vector<std::size_t> sizes_;
    double limit_;
    double margin_;
    std::deque<Lead*> queue_;
    Lead* current_ = nullptr;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    Clock::time_point started_;
};

}  // namespace growth_search
