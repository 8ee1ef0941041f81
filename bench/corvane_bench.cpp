// Throughput of the whole-configuration parser on one core.
//
//     corvane_bench CONFIG [REPEATS] [--machine]
//
// Prints the best of REPEATS runs (default 10) of corvane::LTM::parse over the
// file, and, as a baseline, of a plain scan that counts line feeds with
// memchr. With --machine it prints one line of key=value pairs instead, for
// bench/run.py: the two best times in seconds, the size, the line count and
// the objects read of each kind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "bench_input.hpp"
#include "corvane/ltm.hpp"

namespace {

template <class F>
double best_seconds(int repeats, F&& f) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    bool machine = false;
    if (argc > 2 && std::strcmp(argv[argc - 1], "--machine") == 0) {
        machine = true;
        --argc;
    }
    if (argc < 2) {
        std::cerr << "usage: corvane_bench CONFIG [REPEATS] [--machine]\n";
        return 2;
    }
    const auto config = bench::read_config(argv[1]);
    if (!config) return 2;
    const std::string& text = *config;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::size_t counts[5] = {};
    double parse = best_seconds(repeats, [&] {
        auto result = corvane::LTM::parse(text);
        const auto& ltm = result.value();
        counts[0] = ltm.virtual_servers.size();
        counts[1] = ltm.pools.size();
        counts[2] = ltm.snat_pools.size();
        counts[3] = ltm.data_groups.size();
        counts[4] = ltm.partitions.size();
    });
    const std::size_t objects = counts[0] + counts[1] + counts[2] + counts[3] + counts[4];
    std::size_t lines = 0;
    double scan = best_seconds(repeats, [&] {
        std::size_t n = 0;
        for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(
                                                p, '\n', static_cast<std::size_t>(text.data() + text.size() - p)))) != nullptr;
             ++p)
            ++n;
        lines = n;
    });

    if (machine) {
        std::printf("parse_s=%.9f scan_s=%.9f bytes=%zu lines=%zu virtual_servers=%zu pools=%zu snat_pools=%zu "
                    "data_groups=%zu partitions=%zu\n",
                    parse, scan, text.size(), lines, counts[0], counts[1], counts[2], counts[3], counts[4]);
        return 0;
    }
    std::printf("input: %.2f MB, %zu lines, %zu objects read\n", mb, lines, objects);
    std::printf("LTM::parse:             %8.1f MB/s  (best of %d, %.2f ms)\n", mb / parse, repeats, parse * 1e3);
    std::printf("baseline line scan:     %8.1f MB/s  (memchr for line feeds)\n", mb / scan);
    std::printf("parse / line scan:      %8.3f\n", scan / parse);
    std::printf("parse / target 300 MB/s: %7.2f\n", (mb / parse) / 300.0);
    return 0;
}
