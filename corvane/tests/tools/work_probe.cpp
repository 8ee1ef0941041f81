// Reads each file named on the command line and parses it with the whole-
// configuration parser and with each single-object parser (the list of
// counted.hpp), printing one line per file: its size, then for each parser
// the steps it took (a counting build; "-" elsewhere), the memory it held at
// its peak beyond what it leaves (its result included), in bytes: what it
// holds while it reads (the whole-configuration parser hands its objects to a
// sink that drops them); the most steps that one reading took of its own
// ("-" elsewhere); the objects it read (for a single-object parser, 1 when
// the object reads); and the most element readings at one (chain kind,
// position), four digits: quick, logged that succeeded, logged that failed,
// exact ("-" elsewhere).
//
//     work_probe [--no-memo] [--no-index] FILE...
//     work_probe --bounds
//     work_probe --families
//
// --no-memo and --no-index parse without the chain memo or the scan index
// (counting builds only), to show what the bound owes to each. --bounds
// prints work::kBound, work::kBoundConstant and work::kReadingSteps.
// --families prints the hostile families of counted.hpp, one a line, as
// JSON: name, head, unit, tail, fill, end.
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
#include "counted.hpp"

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
    corvane::work::Report report;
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
Measure measure(const corvane::counted::Parser& p, std::string_view text, Drop& drop) {
    (void)corvane::work::take_report();
    g_peak = g_live;
    const unsigned long long start = corvane::work::steps();
    Measure m{};
    auto held = [](void* arg) {
        auto* out = static_cast<Measure*>(arg);
        out->added = g_peak - g_live;
    };
    if (std::strcmp(p.name, "ltm") == 0) {
        // The whole-configuration parser hands its objects to a sink that
        // drops them: what it holds while it reads.
        const int before = drop.objects;
        [[maybe_unused]] const auto result = corvane::LTM::parse(text, drop);
        held(&m);
        m.objects = drop.objects - before;
    } else {
        m.objects = p.parse_with(text, held, &m) ? 1 : 0;
    }
    m.steps = corvane::work::steps() - start;
    m.report = corvane::work::take_report();
    m.largest = m.report.largest_reading;
    return m;
}

// A JSON string.
std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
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
            std::printf("bound=%llu constant=%llu reading=%llu\n",
                        static_cast<unsigned long long>(corvane::work::kBound),
                        static_cast<unsigned long long>(corvane::work::kBoundConstant),
                        static_cast<unsigned long long>(corvane::work::kReadingSteps));
            return 0;
        } else if (std::strcmp(argv[first], "--families") == 0) {
            for (const corvane::counted::Family& f : corvane::counted::families()) {
                std::printf("[%s, %s, %s, %s, %s, %s]\n", json(f.name).c_str(), json(f.head).c_str(),
                            json(f.unit).c_str(), json(f.tail).c_str(), json(f.fill).c_str(), json(f.end).c_str());
            }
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
        std::printf("%s size=%zu", argv[i], text.size());
        for (const counted::Parser& p : counted::parsers()) {
            const Measure m = measure(p, text, drop);
            if (work::kCounted) {
                const work::Report& r = m.report;
                std::printf(" %s=%llu/%zu/%llu/%d/%llu%llu%llu%llu", p.name, m.steps, m.added, m.largest, m.objects,
                            static_cast<unsigned long long>(r.quick_readings),
                            static_cast<unsigned long long>(r.successes), static_cast<unsigned long long>(r.failures),
                            static_cast<unsigned long long>(r.exact_readings));
            } else {
                std::printf(" %s=-/%zu/-/%d/-", p.name, m.added, m.objects);
            }
        }
        std::printf("\n");
    }
    return 0;
}
