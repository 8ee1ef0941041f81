// Throughput of the whole-configuration parser on one core.
//
//     corvane_bench CONFIG [REPEATS]
//
// Prints the best of REPEATS runs (default 10) of corvane::LTM::parse over the
// file, and, as a baseline, of a plain scan that counts line feeds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
    if (argc < 2) {
        std::cerr << "usage: corvane_bench CONFIG [REPEATS]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::size_t objects = 0;
    double parse = best_seconds(repeats, [&] {
        auto result = corvane::LTM::parse(text);
        const auto& ltm = result.value();
        objects = ltm.virtual_servers.size() + ltm.pools.size() + ltm.snat_pools.size() + ltm.data_groups.size() +
                  ltm.partitions.size();
    });
    std::size_t lines = 0;
    double scan = best_seconds(repeats, [&] {
        std::size_t n = 0;
        for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(
                                                p, '\n', static_cast<std::size_t>(text.data() + text.size() - p)))) != nullptr;
             ++p)
            ++n;
        lines = n;
    });

    std::printf("input: %.2f MB, %zu lines, %zu objects read\n", mb, lines, objects);
    std::printf("LTM::parse:             %8.1f MB/s  (best of %d, %.2f ms)\n", mb / parse, repeats, parse * 1e3);
    std::printf("baseline line scan:     %8.1f MB/s  (memchr for line feeds)\n", mb / scan);
    std::printf("parse / line scan:      %8.3f\n", scan / parse);
    std::printf("parse / target 300 MB/s: %7.2f\n", (mb / parse) / 300.0);
    return 0;
}
