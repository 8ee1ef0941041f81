// The jump index of the long scans, through the scans that use it (run_until,
// run_in): every stop set on runs past a scan's first 64 bytes, across
// 64-byte blocks and 32 KB pages, from starts inside blocks already indexed
// and after forget_before, against a byte-by-byte scan. Each text sits in a
// buffer of exactly its size, so the sanitizers see any read past its end. A
// counting build also checks that an indexed stretch is not read again.
#include "scan_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/work.hpp"
#include "detail.hpp"

namespace corvane::detail {
namespace {

using namespace std::string_view_literals;

struct StopSet {
    const char* name;
    ScanSet set;
    std::uint8_t classes;
    bool complement;
    std::size_t (*scan)(Ctx&, Sv);

    bool stops(char ch) const { return ((class_of(ch) & classes) != 0) != complement; }
};

// A set as the parsers scan for it: run_until stops at its classes, run_in
// runs through them.
template <std::uint8_t Classes, bool Complement>
constexpr StopSet stop_set(const char* name) {
    if constexpr (Complement) {
        return {name, scan_set<Classes, true>(), Classes, true, &run_in<Classes>};
    } else {
        return {name, scan_set<Classes, false>(), Classes, false, &run_until<Classes>};
    }
}

constexpr StopSet kSets[] = {
    stop_set<kEol, false>("Eol"),
    stop_set<kWs, false>("Ws"),
    stop_set<kWs | kClose, false>("WsClose"),
    stop_set<kWs | kOpen, false>("WsOpen"),
    stop_set<kWs | kQuote, false>("WsQuote"),
    stop_set<kTab | kEol | kClose, false>("TabEolClose"),
    stop_set<kOpen | kClose | kEol, false>("OpenCloseEol"),
    stop_set<kQuote | kEol, false>("QuoteEol"),
    stop_set<kWs, true>("NotWs"),
    stop_set<kBlanks, true>("NotBlanks"),
    stop_set<kQuote, true>("NotQuote"),
    stop_set<kZero, true>("NotZero"),
};
constexpr bool every_set_once() {
    bool seen[kScanSets] = {};
    for (const StopSet& s : kSets) {
        if (seen[static_cast<std::size_t>(s.set)]) return false;
        seen[static_cast<std::size_t>(s.set)] = true;
    }
    return std::size(kSets) == kScanSets;
}
static_assert(every_set_once(), "every stop set of the index, once");

// The grammar's special bytes, a letter and a byte of no class.
constexpr std::string_view kAlphabet = " \t\r\n{}\"0x\v"sv;

std::string bytes_where(const StopSet& set, bool stop) {
    std::string out;
    for (char ch : kAlphabet) {
        if (set.stops(ch) == stop) out += ch;
    }
    return out;
}

// A copy of `text` in a buffer of its exact size, with the answers of a
// byte-by-byte scan for each set.
class Text {
public:
    explicit Text(std::string_view text) : bytes_(new char[text.size() + 1]), size_(text.size()) {
        std::memcpy(bytes_.get(), text.data(), text.size());
    }
    Sv view() const { return {bytes_.get(), size_}; }

    // The length of the run of `set` from each position.
    std::vector<std::size_t> runs(const StopSet& set) const {
        std::vector<std::size_t> out(size_ + 1, 0);
        for (std::size_t i = size_; i-- > 0;) out[i] = set.stops(bytes_[i]) ? 0 : out[i + 1] + 1;
        return out;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// One scan and the steps it took (none in a build that does not count).
std::pair<std::size_t, std::uint64_t> scan(const StopSet& set, Ctx& c, std::size_t from) {
    const std::uint64_t before = work::steps();
    const std::size_t n = set.scan(c, c.at(static_cast<Pos>(from)));
    return {n, work::steps() - before};
}

// A run of `length` bytes of `set` after `align` stop bytes, then a stop
// byte (or the end of the text) and a short run: scans from the run's start
// index it, and later ones from inside it find its end through the index.
TEST(ScanIndex, LongRunsOfEverySet) {
    constexpr std::size_t kLengths[] = {65, 127, 128, 129, 191, 192, 500, 4097, 32767, 32768 + 64, 70000};
    for (const StopSet& set : kSets) {
        const std::string run_bytes = bytes_where(set, false);
        const std::string stop_bytes = bytes_where(set, true);
        for (std::size_t length : kLengths) {
            for (std::size_t align : {0u, 1u, 40u}) {
                for (bool to_the_end : {false, true}) {
                    std::string s(align, stop_bytes[length % stop_bytes.size()]);
                    for (std::size_t i = 0; i < length; ++i) s += run_bytes[(i * 7 + length) % run_bytes.size()];
                    if (!to_the_end) {
                        s += stop_bytes[(length + align) % stop_bytes.size()] + std::string(100, run_bytes[0]);
                    }
                    const Text text(s);
                    SCOPED_TRACE(std::string(set.name) + ", a run of " + std::to_string(length) + " after " +
                                 std::to_string(align) + (to_the_end ? " to the end" : ""));
                    const std::vector<std::size_t> runs = text.runs(set);
                    ASSERT_EQ(runs[align], length);
                    Ctx c(text.view());
                    const auto [first, first_steps] = scan(set, c, align);
                    EXPECT_EQ(first, length);
                    // From inside the indexed run: its first block is known.
                    for (std::size_t offset : {std::size_t{1}, std::size_t{23}, std::size_t{63}, std::size_t{64},
                                               std::size_t{65}, length / 2, length - 65}) {
                        if (offset > length - 65) continue;
                        const auto [n, steps] = scan(set, c, align + offset);
                        EXPECT_EQ(n, length - offset) << "from " << offset;
                        if (work::kCounted) {
                            EXPECT_EQ(steps, 1u) << "from " << offset;
                        }
                    }
                    EXPECT_EQ(scan(set, c, align).first, length);
                    if (work::kCounted) {
                        EXPECT_GT(first_steps, 1u);
                    }
                }
            }
        }
    }
}

// A scan that starts a block before an indexed stretch reads that block and
// jumps.
TEST(ScanIndex, AScanBeforeAnIndexedStretchReadsOnlyTheBlocksBeforeIt) {
    for (const StopSet& set : kSets) {
        SCOPED_TRACE(set.name);
        const std::string run_bytes = bytes_where(set, false);
        std::string s;
        for (std::size_t i = 0; i < 1000; ++i) s += run_bytes[i % run_bytes.size()];
        s += bytes_where(set, true)[0];
        const Text text(s);
        Ctx c(text.view());
        EXPECT_EQ(scan(set, c, 128).first, 1000u - 128);
        const auto [n, steps] = scan(set, c, 64);
        EXPECT_EQ(n, 1000u - 64);
        // The lookup, and the block [128, 192).
        if (work::kCounted) {
            EXPECT_EQ(steps, 2u);
        }
    }
}

// Each set keeps jumps of its own. For every two sets that can run through a
// common byte: a stretch of it, a byte that stops one of them only, and the
// stretch again; each set's scans, after the other's, end where it stops.
TEST(ScanIndex, EachSetKeepsItsOwnJumps) {
    for (const StopSet& first : kSets) {
        for (const StopSet& second : kSets) {
            const std::string common = [&] {
                std::string out;
                for (char ch : kAlphabet) {
                    if (!first.stops(ch) && !second.stops(ch)) out += ch;
                }
                return out;
            }();
            if (&first == &second || common.empty()) continue;
            char apart = 0;  // stops one of them only
            for (char ch : kAlphabet) {
                if (first.stops(ch) != second.stops(ch)) apart = ch;
            }
            SCOPED_TRACE(std::string(second.name) + " after " + first.name);
            const std::string stretch(100, common[0]);
            const Text text(stretch + apart + stretch);
            Ctx c(text.view());
            for (const StopSet* set : {&first, &second}) {
                for (std::size_t from : {0u, 30u}) {
                    EXPECT_EQ(scan(*set, c, from).first, text.runs(*set)[from]) << set->name;
                }
            }
        }
    }
}

// Runs of every set in turn, of every length: most of them short, some
// around a scan's window, a few longer than a page.
std::string random_text(std::mt19937& rng, std::size_t size) {
    std::string out;
    std::vector<const StopSet*> order;
    while (out.size() < size) {
        if (order.empty()) {
            for (const StopSet& set : kSets) order.push_back(&set);
            std::shuffle(order.begin(), order.end(), rng);
        }
        const StopSet& set = *order.back();
        order.pop_back();
        const std::string run_bytes = bytes_where(set, false);
        const std::string stop_bytes = bytes_where(set, true);
        const unsigned kind = rng() % 32;
        const std::size_t length = kind == 0   ? 33000 + rng() % 7000
                                   : kind < 9  ? 100 + rng() % 3000
                                   : kind < 17 ? 60 + rng() % 10
                                               : rng() % 10;
        for (std::size_t i = 0; i < length; ++i) out += run_bytes[rng() % run_bytes.size()];
        out += stop_bytes[rng() % stop_bytes.size()];
    }
    out.resize(size);
    return out;
}

// Every set from every position, in a random order, with one index for the
// whole text.
TEST(ScanIndex, AgreesWithAByteByByteScanOnRandomTexts) {
    std::mt19937 rng(7);
    for (std::size_t size : {std::size_t{200}, std::size_t{3000}, std::size_t{20000}, std::size_t{100000}}) {
        for (int round = 0; round < 3; ++round) {
            const Text text(random_text(rng, size));
            SCOPED_TRACE("size " + std::to_string(size) + ", round " + std::to_string(round));
            std::vector<std::vector<std::size_t>> runs;
            for (const StopSet& set : kSets) runs.push_back(text.runs(set));
            std::vector<std::pair<std::size_t, std::size_t>> scans;  // (set, position)
            for (std::size_t k = 0; k < std::size(kSets); ++k) {
                for (std::size_t p = 0; p <= size; ++p) scans.emplace_back(k, p);
            }
            std::shuffle(scans.begin(), scans.end(), rng);
            Ctx c(text.view());
            for (const auto& [k, p] : scans) {
                ASSERT_EQ(kSets[k].scan(c, c.at(static_cast<Pos>(p))), runs[k][p]) << kSets[k].name << " from " << p;
            }
        }
    }
}

// Once no scan starts before a position, the pages of blocks before its page
// go; scans after it still agree, and those whose first block lies in its
// page or after still jump. (A scan that starts before it, which no parser
// makes, reads its blocks again.)
TEST(ScanIndex, ForgetBeforeLetsPagesGo) {
    std::mt19937 rng(9);
    std::string s;
    while (s.size() < 140000) s += std::string(2000 + rng() % 3000, 'x') + "\n";
    const Text text(s);
    const StopSet& eol = kSets[0];
    const std::vector<std::size_t> runs = text.runs(eol);
    Ctx c(text.view());
    for (std::size_t p = 0; p < s.size(); ++p) ASSERT_EQ(scan(eol, c, p).first, runs[p]) << "from " << p;
    constexpr std::size_t kPage = 32768;
    constexpr std::size_t kFrom = 3 * kPage + 100;
    c.object_tried(c.at(kFrom));
    // A run that starts in the third page, let go.
    const std::size_t before = s.find('\n', 2 * kPage) + 1;
    ASSERT_LT(before + runs[before], 3 * kPage);
    const auto [n, steps] = scan(eol, c, before);
    EXPECT_EQ(n, runs[before]);
    if (work::kCounted) {
        EXPECT_GT(steps, 1u);
    }
    std::vector<std::size_t> starts;
    for (std::size_t p = kFrom - kPage; p < s.size(); p += 37) starts.push_back(p);
    std::shuffle(starts.begin(), starts.end(), rng);
    for (std::size_t p : starts) {
        const auto [m, after_steps] = scan(eol, c, p);
        ASSERT_EQ(m, runs[p]) << "from " << p;
        if (work::kCounted && runs[p] >= 64 && p + 64 >= 3 * kPage) {
            ASSERT_EQ(after_steps, 1u) << "from " << p;
        }
    }
}

}  // namespace
}  // namespace corvane::detail
