// Where the C++ time of LTM(text) goes, on one core:
//
//     convert_bench CONFIG [REPEATS]
//
// Prints the best of REPEATS runs (default 10) of: the whole-configuration
// parser handing its objects to a sink that drops them (the parse alone);
// ltm_from_text (the parse plus the conversion into owned records); and the
// destruction of its result, which LTM(text) pays when the object goes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "bench_input.hpp"
#include "corvane/ltm.hpp"
#include "records/ltm_from_text.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class DropSink final : public corvane::LtmSink {
public:
    void add(corvane::Partition&&) override { ++objects; }
    void add(corvane::Virtual&&) override { ++objects; }
    void add(corvane::Pool&&) override { ++objects; }
    void add(corvane::SnatPool&&) override { ++objects; }
    void add(corvane::DataGroup&&) override { ++objects; }
    std::size_t objects = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: convert_bench CONFIG [REPEATS]\n";
        return 2;
    }
    const auto config = bench::read_config(argv[1]);
    if (!config) return 2;
    const std::string& text = *config;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const double mb = static_cast<double>(text.size()) / 1e6;

    double parse = 1e300, convert = 1e300, teardown = 1e300;
    std::size_t objects = 0;
    for (int i = 0; i < repeats; ++i) {
        DropSink sink;
        auto t0 = Clock::now();
        auto dropped = corvane::LTM::parse(text, sink);
        auto t1 = Clock::now();
        auto result = vantrel::ltm_from_text(text);
        auto t2 = Clock::now();
        if (!dropped || !result) {
            std::cerr << "the whole-configuration parser failed\n";
            return 1;
        }
        auto ltm = std::make_unique<vantrel::LTM>(std::move(result).value());
        auto t3 = Clock::now();
        ltm.reset();
        auto t4 = Clock::now();
        parse = std::min(parse, seconds(t0, t1));
        convert = std::min(convert, seconds(t1, t2));
        teardown = std::min(teardown, seconds(t3, t4));
        objects = sink.objects;
    }

    std::printf("input: %.2f MB, %zu objects\n", mb, objects);
    std::printf("parse alone (objects dropped): %8.2f ms\n", parse * 1e3);
    std::printf("ltm_from_text:                 %8.2f ms  (conversion %+.2f ms)\n", convert * 1e3,
                (convert - parse) * 1e3);
    std::printf("destruction of the records:    %8.2f ms\n", teardown * 1e3);
    std::printf("ltm_from_text + destruction:   %8.2f ms  (%.1f MB/s)\n", (convert + teardown) * 1e3,
                mb / (convert + teardown));
    return 0;
}
