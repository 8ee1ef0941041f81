// Reads each file named on the command line and parses it with the whole-
// configuration parser and with each single-object parser, printing one line
// per file: its size, then for each parser the steps it took (a counting
// build; "-" elsewhere), the memory it held at its peak beyond what it leaves
// (its result included), in bytes: what it holds while it reads (the
// whole-configuration parser hands its objects to a sink that drops them);
// the most steps that one reading took of its own ("-" elsewhere); and the
// objects it read (for a single-object parser, 1 when the object reads).
//
//     work_probe [--no-memo] [--no-index] FILE...
//     work_probe --bounds
//
// --no-memo and --no-index parse without the chain memo or the scan index
// (counting builds only), to show what the bound owes to each. --bounds
// prints work::kBound and work::kReadingSteps.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench_input.hpp"
#include "corvane/data_group.hpp"
#include "corvane/ltm.hpp"
#include "corvane/partition.hpp"
#include "corvane/pool.hpp"
#include "corvane/snat_pool.hpp"
#include "corvane/virtual.hpp"
#include "corvane/work.hpp"

namespace {

// The heap this program holds, and its highest point since the last reset.
std::size_t g_live = 0;
std::size_t g_peak = 0;

void* allocate(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    g_live += malloc_usable_size(p);
    g_peak = std::max(g_peak, g_live);
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    g_live -= malloc_usable_size(p);
    std::free(p);
}

struct Measure {
    unsigned long long steps;
    std::size_t added;
    unsigned long long largest;  // the most steps of one reading
    int objects;                 // objects read
};

// Drops every object: what a parse holds while it reads, without what it
// returns.
class Drop final : public corvane::LtmSink {
public:
    void add(corvane::Partition&& p) override { objects += p.name != "Common"; }
    void add(corvane::Virtual&&) override { ++objects; }
    void add(corvane::Pool&&) override { ++objects; }
    void add(corvane::SnatPool&&) override { ++objects; }
    void add(corvane::DataGroup&&) override { ++objects; }
    int objects = 0;
};

// The memory a parse adds is its peak above what it leaves, its result
// included: what it held while it read, beyond what it returns.
template <class Parse>
Measure measure(Parse&& parse) {
    g_peak = g_live;
    const unsigned long long start = corvane::work::steps();
    (void)corvane::work::take_largest_reading();
    const auto result = parse();
    return Measure{corvane::work::steps() - start, g_peak - g_live, corvane::work::take_largest_reading(),
                   result.ok() ? 1 : 0};
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

int main(int argc, char** argv) {
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--no-memo") == 0) {
#if defined(CORVANE_COUNT_WORK)
            corvane::work::set_memo(false);
#endif
        } else if (std::strcmp(argv[first], "--bounds") == 0) {
            std::printf("bound=%llu reading=%llu\n", static_cast<unsigned long long>(corvane::work::kBound),
                        static_cast<unsigned long long>(corvane::work::kReadingSteps));
            return 0;
        } else if (std::strcmp(argv[first], "--no-index") == 0) {
#if defined(CORVANE_COUNT_WORK)
            corvane::work::set_index(false);
#endif
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[first]);
            return 2;
        }
    }
    for (int i = first; i < argc; ++i) {
        const auto read = bench::read_config(argv[i]);
        if (!read) return 2;
        const std::string& text = *read;
        using namespace corvane;
        Drop drop;
        Measure results[] = {
            measure([&] { return LTM::parse(text, drop); }),
            measure([&] { return Virtual::parse(text); }),
            measure([&] { return Pool::parse(text); }),
            measure([&] { return PoolMember::parse(text); }),
            measure([&] { return MemberFqdn::parse(text); }),
            measure([&] { return SnatPool::parse(text); }),
            measure([&] { return DataGroup::parse(text); }),
            measure([&] { return Partition::parse(text); }),
        };
        results[0].objects = drop.objects;
        const char* names[] = {"ltm", "virtual", "pool", "member", "fqdn", "snatpool", "datagroup", "partition"};
        std::printf("%s size=%zu", argv[i], text.size());
        for (std::size_t k = 0; k < std::size(results); ++k) {
            if (work::kCounted) {
                std::printf(" %s=%llu/%zu/%llu/%d", names[k], results[k].steps, results[k].added, results[k].largest,
                            results[k].objects);
            } else {
                std::printf(" %s=-/%zu/-/%d", names[k], results[k].added, results[k].objects);
            }
        }
        std::printf("\n");
    }
    return 0;
}
