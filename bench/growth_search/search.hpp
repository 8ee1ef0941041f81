// The search: its options, and the loop that breeds and scores genomes, keeps
// the elites, pares and rechecks the leads and prints what survives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genome.hpp"

namespace growth_search {

struct Options {
    double seconds = 60;
    std::uint64_t evaluations = 0;  // stop after this many children instead
    std::uint64_t seed = 1;
    std::size_t size = 2048;
    double margin = 1.25;
    std::vector<std::size_t> recheck_sizes = {1'000'000, 4'000'000, 16'000'000};
    double recheck_seconds = 120;
    std::string seeds_file;
    std::vector<std::string> without;
    std::string out;
    std::string measure_file;
    std::size_t elite = 64;
};

// Searches from `seeds` as `o` says and prints the leads; returns the exit
// status: 1 when a lead survives its recheck, else 0.
int search(const Options& o, std::vector<Genome> seeds);

}  // namespace growth_search
