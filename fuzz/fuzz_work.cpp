// The linear bound (corvane/work.hpp), attacked by growth. Every parser of
// corvane/tests/work/counted.hpp reads the input as it is, then texts built
// from it at two sizes four times apart. The input is
//
//   mode byte, head 0xFF unit 0xFF tail 0xFF fill 0xFF end
//
// (0xFF, which no text of the grammar needs, splits it; with no 0xFF the
// rest is the unit, as a text repeated whole), and the texts are
// head + unit × k + tail + fill × j + end: the unit takes the size, or half
// of it when there is a fill, which takes the other half. The mode's bits:
// 1, each parser's own head first (so a unit found at the top level is also
// read inside each object); 2, the unit and the fill on one line; 4, sizes of
// 16 and 64 KB instead of 4 and 16 KB.
//
// Every parse must stay within the bound, every reading within its own
// bound, and each (chain kind, position) be read at most once in each mode.
// A counting build stops the process itself at a broken premise or budget;
// the harness then says which parser was reading which text.
//
// A linear parser takes a·n + b steps for n bytes, so its steps a byte do not
// grow with the size; one that reads a stretch again for each unit grows 4x
// over 4x the size. The steps a byte at the large size must stay within
// kMargin of those at the small size, with these allowances (growth_of):
// - what a longer text alone costs once (memory set up for it), log
//   entries that only a longer text enters (an object's log is dropped when
//   the object reads, unless it outgrew its cap), and steps counted by the
//   block, whose number depends on where lines fall against the blocks;
// - the head and tail, which may cost less a byte than the units: with a
//   parser's own head they are at most 424 bytes, which on 4 KB and more
//   moves the ratio by less than 10%;
// - a text that reads at one size and not at the other, which is read in
//   other ways, is not compared; nor is a change at one size alone (from
//   some size on, an object can be read once more, in exact mode, which the
//   bound allows): a growth beyond kMargin must go on through the middle
//   size, and on to four times the larger one (the unit's object and the
//   fill's may each be read once more, from sizes of their own).
//
// The fuzzer is steered by features (libFuzzer's extra counters) in fine
// logarithmic buckets, for each parser: the growth, the steps a byte at the
// large size, the most own steps of one reading, the reading counts at one
// position and each budget's share. Their top buckets lie beyond anything
// the bound allows, so a harder input is always new.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane/work.hpp"
#include "counted.hpp"
#include "fuzz_support.hpp"

namespace {

namespace work = corvane::work;
using corvane::counted::Parser;

constexpr char kSeparator = '\xff';
constexpr unsigned kOwnHead = 1, kOneLine = 2, kLarge = 4;
// The most bytes of a unit or a fill, and of a head, a tail or an end.
constexpr std::size_t kUnitPiece = 256, kFixedPiece = 128;
constexpr double kMargin = 1.25;
// A growth beyond kMargin over 4x the size grows by this much over each
// doubling: by 1.08x at least (a·n + c·n² steps).
constexpr double kStepMargin = 1.05;

// ---- Features ----

constexpr std::size_t kMaxParsers = 16;
constexpr std::size_t kGrowthBuckets = 1 + 16 * 44;  // 1/256 to 2^36, 16 a doubling
constexpr std::size_t kRateBuckets = 1 + 16 * 28;    // 1/256 to 2^20 steps a byte
constexpr std::size_t kReadingBuckets = 128 + 8 * 57;
constexpr std::size_t kCountBuckets = 4 * 4;       // quick, successes, failures, exact: 0 to 3
constexpr std::size_t kShareBuckets = 1 + 8 * 20;  // 2^-16 to 2^4
constexpr std::size_t kPerParser =
    (kGrowthBuckets + kRateBuckets + kReadingBuckets + kCountBuckets + work::kGlobals * kShareBuckets + 63) / 64 * 64;

// libFuzzer clears these before each run and takes each nonzero byte as a
// feature.
alignas(64)
    __attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t g_features[kMaxParsers * kPerParser];

// 0 for x at or below `lo`, then `per_doubling` buckets for each doubling.
std::size_t log_bucket(double x, double lo, double per_doubling, std::size_t count) {
    if (!(x > lo)) return 0;
    const double b = 1 + std::floor(per_doubling * std::log2(x / lo));
    return b >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::size_t>(b);
}

std::uint8_t* features_of(std::size_t parser) { return g_features + (parser % kMaxParsers) * kPerParser; }

void feature_growth(std::size_t parser, double growth, double big_rate) {
    std::uint8_t* f = features_of(parser);
    f[log_bucket(growth, 1.0 / 256, 16, kGrowthBuckets)] = 1;
    f[kGrowthBuckets + log_bucket(big_rate, 1.0 / 256, 16, kRateBuckets)] = 1;
}

void feature_report(std::size_t parser, const work::Report& r) {
    std::uint8_t* f = features_of(parser) + kGrowthBuckets + kRateBuckets;
    const std::uint64_t own = r.largest_reading;
    f[own < 128 ? own : 128 + log_bucket(static_cast<double>(own), 128, 8, kReadingBuckets - 128)] = 1;
    f += kReadingBuckets;
    const std::uint64_t counts[4] = {r.quick_readings, r.successes, r.failures, r.exact_readings};
    for (std::size_t i = 0; i < 4; ++i) f[4 * i + std::min<std::uint64_t>(counts[i], 3)] = 1;
    f += kCountBuckets;
    for (std::size_t k = 0; k < work::kGlobals; ++k)
        f[k * kShareBuckets + log_bucket(r.largest_share[k], 1.0 / 65536, 8, kShareBuckets)] = 1;
}

// ---- The input and the texts built from it ----

// A piece as a C string literal would hold it.
std::string escaped(std::string_view s) {
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"':
            case '\\': (out += '\\') += ch; break;
            default:
                if (c < 0x20 || c >= 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

struct Pieces {
    unsigned mode = 0;
    std::string head, unit, tail, fill, end;

    explicit Pieces(std::string_view input) {
        if (input.empty()) return;
        mode = static_cast<unsigned char>(input[0]);
        std::string_view rest = input.substr(1);
        if (rest.find(kSeparator) == std::string_view::npos) {
            unit = rest.substr(0, kUnitPiece);
        } else {
            std::string* parts[] = {&head, &unit, &tail, &fill, &end};
            for (std::size_t i = 0; i < 5; ++i) {
                const std::size_t at = i < 4 ? rest.find(kSeparator) : std::string_view::npos;
                const bool repeated = parts[i] == &unit || parts[i] == &fill;
                *parts[i] = rest.substr(0, std::min(at, repeated ? kUnitPiece : kFixedPiece));
                if (at == std::string_view::npos) break;
                rest.remove_prefix(at + 1);
            }
        }
        if ((mode & kOneLine) != 0) {
            vantrel_fuzz::to_one_line(unit);
            vantrel_fuzz::to_one_line(fill);
        }
    }

    bool grows() const { return !unit.empty() || !fill.empty(); }

    // The text at `size` (about), and at `times` times as many units and
    // fills as there are at `size`.
    std::string text(std::size_t size, std::size_t times) const {
        const std::size_t share = fill.empty() || unit.empty() ? size : size / 2;
        const std::size_t fixed = head.size() + tail.size() + end.size();
        const std::size_t k =
            unit.empty() ? 0 : std::max<std::size_t>(1, (share - std::min(share, fixed)) / unit.size());
        const std::size_t j = fill.empty() ? 0 : std::max<std::size_t>(1, share / fill.size());
        std::string out;
        out.reserve(fixed + times * (k * unit.size() + j * fill.size()));
        out += head;
        for (std::size_t i = 0; i < times * k; ++i) out += unit;
        out += tail;
        for (std::size_t i = 0; i < times * j; ++i) out += fill;
        out += end;
        return out;
    }

    std::string describe() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "mode 0x%02x", mode);
        std::string out = buf;
        out += ", head \"" + escaped(head) + "\", unit \"" + escaped(unit) + "\", tail \"" + escaped(tail) + "\"";
        if (!fill.empty() || !end.empty()) out += ", fill \"" + escaped(fill) + "\", end \"" + escaped(end) + "\"";
        return out;
    }
};

// ---- What the process was doing, for a stop inside the library ----

// Set before each parse: a counting build that finds a broken premise
// aborts inside it, and the handler below then says what was read.
struct Current {
    const char* parser = nullptr;
    const char* text = nullptr;  // "the input" or "the small text" ...
    std::size_t size = 0;
    const Pieces* pieces = nullptr;
} g_current;

struct sigaction g_previous_abort;

void on_abort(int sig, siginfo_t* info, void* context) {
    if (g_current.parser != nullptr) {
        std::string what = std::string("fuzz_work: stopped while ") + g_current.parser + " read " + g_current.text +
                           " (" + std::to_string(g_current.size) + " bytes)";
        if (g_current.pieces != nullptr) what += ", built from " + g_current.pieces->describe();
        what += "\n";
        (void)!write(2, what.data(), what.size());
    }
    if ((g_previous_abort.sa_flags & SA_SIGINFO) != 0 && g_previous_abort.sa_sigaction != nullptr) {
        g_previous_abort.sa_sigaction(sig, info, context);
    } else if (g_previous_abort.sa_handler != SIG_DFL && g_previous_abort.sa_handler != SIG_IGN) {
        g_previous_abort.sa_handler(sig);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// After libFuzzer's own handlers are in place, which it would not install
// over one of ours: ours speaks first, then hands over.
void install_abort_handler() {
    static bool done = false;
    if (done) return;
    done = true;
    struct sigaction ours = {};
    ours.sa_sigaction = on_abort;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGABRT, &ours, &g_previous_abort);
}

// ---- The largest figures of the run, printed when it ends ----

struct Largest {
    double rate = 0;  // steps a byte, on texts of 1 KB or more
    const char* rate_parser = "-";
    std::size_t rate_size = 0;
    double growth = 0;
    const char* growth_parser = "-";
    std::size_t growth_small = 0, growth_big = 0;
    std::string growth_pieces;
    std::uint64_t counts[4] = {};
    std::uint64_t reading = 0;
    const char* reading_parser = "-";
    std::size_t reading_size = 0;
    std::size_t changes = 0;  // growths beyond kMargin that the middle size did not confirm

    ~Largest() {
        std::fprintf(stderr,
                     "largest: %.2f steps a byte (%s, %zu bytes); growth %.3fx (%s, %zu to %zu bytes); readings at "
                     "one position: %llu quick, %llu logged successes, %llu logged failures, %llu exact; %llu own "
                     "steps in one reading (%s, %zu bytes); %zu growths not confirmed\n",
                     rate, rate_parser, rate_size, growth, growth_parser, growth_small, growth_big,
                     static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]),
                     static_cast<unsigned long long>(counts[2]), static_cast<unsigned long long>(counts[3]),
                     static_cast<unsigned long long>(reading), reading_parser, reading_size, changes);
        if (!growth_pieces.empty()) std::fprintf(stderr, "largest growth on: %s\n", growth_pieces.c_str());
    }
} g_largest;

// ---- The checks ----

struct Count {
    std::uint64_t steps;
    bool read;  // the parser's result: the text reads
    work::Report report;
    double entries = 0;  // the steps of log entries (from their budget's share)
};

// One parse, checked against the bound and the premises.
Count run(std::size_t index, const Parser& parser, std::string_view text, const char* which, const Pieces* pieces) {
    g_current = Current{parser.name, which, text.size(), pieces};
    (void)work::take_report();
    const std::uint64_t before = work::steps();
    const bool read = parser.parse(text);
    Count c{work::steps() - before, read, work::take_report()};
    g_current = Current{};
    const work::Report& r = c.report;
    const auto& budget = work::detail::kBudgets[static_cast<std::size_t>(work::Global::MemoEntries)];
    c.entries = r.largest_share[static_cast<std::size_t>(work::Global::MemoEntries)] *
                static_cast<double>(budget.per_64_bytes * text.size() / 64 + budget.constant);
    const char* broken = c.steps > work::bound(text.size())        ? "a parse took more steps than the bound"
                         : r.largest_reading > work::kReadingSteps ? "a reading took more steps than its bound"
                         : r.quick_readings > 1 || r.successes > 1 || r.failures > 1 || r.exact_readings > 1
                             ? "an element was read more than once at one position in one mode"
                         : !r.violation.empty() ? "a premise or a budget of the bound did not hold"
                                                : nullptr;
    if (broken != nullptr) {
        std::fprintf(stderr,
                     "%s read %s (%zu bytes): %llu steps (bound %llu), %llu own steps in one reading; readings at "
                     "one position: %llu quick, %llu successes, %llu failures, %llu exact; %s\n",
                     parser.name, which, text.size(), static_cast<unsigned long long>(c.steps),
                     static_cast<unsigned long long>(work::bound(text.size())),
                     static_cast<unsigned long long>(r.largest_reading),
                     static_cast<unsigned long long>(r.quick_readings), static_cast<unsigned long long>(r.successes),
                     static_cast<unsigned long long>(r.failures), static_cast<unsigned long long>(r.exact_readings),
                     r.violation.c_str());
        if (pieces != nullptr) std::fprintf(stderr, "built from %s\n", pieces->describe().c_str());
        vantrel_fuzz::fail(broken);
    }
    feature_report(index, r);
    Largest& l = g_largest;
    const std::uint64_t counts[4] = {r.quick_readings, r.successes, r.failures, r.exact_readings};
    for (std::size_t i = 0; i < 4; ++i) l.counts[i] = std::max(l.counts[i], counts[i]);
    if (r.largest_reading > l.reading) {
        l.reading = r.largest_reading;
        l.reading_parser = parser.name;
        l.reading_size = text.size();
    }
    const double rate = static_cast<double>(c.steps) / static_cast<double>(text.size() + 1);
    if (text.size() >= 1024 && rate > l.rate) {
        l.rate = rate;
        l.rate_parser = parser.name;
        l.rate_size = text.size();
    }
    return c;
}

// The texts built from the input at its sizes: the small one, four times as
// many units (the large one), and twice as many (the middle one, built only
// to confirm a growth).
struct Texts {
    const Pieces& pieces;
    std::size_t small_size;
    std::string small, big, middle, further;

    Texts(const Pieces& p, std::size_t size)
        : pieces(p), small_size(size), small(p.text(size, 1)), big(p.text(size, 4)) {}
    const std::string& mid() {
        if (middle.empty()) middle = pieces.text(small_size, 2);
        return middle;
    }
    const std::string& far() {
        if (further.empty()) further = pieces.text(small_size, 16);
        return further;
    }
};

// Steps a byte at a smaller and a larger size, and their ratio. What is not
// growth:
// - what a longer text alone costs once (at most the bound's constant
//   part), taken off the larger;
// - log entries that a smaller text never enters: an object's log is
//   dropped when the object reads, unless it outgrew its cap (1,024 entries
//   below 64 KB), so an object that grows with the text enters its entries
//   only from some size on. The smaller text's entries count at the larger
//   one's rate, up to what the logs of two objects growing with the text
//   (the unit's and the fill's) hold back at their cap, each entry at most
//   18 steps (work.hpp's budget of log entries);
// - with `slack`, steps counted by the block whose number depends on where
//   the lines fall against the blocks: the top level classifies a 1 KB
//   window two or three times (48 steps each), which moves a text from 0.23
//   to 0.33 steps a byte from one size to another. kSlack, more than twice
//   that, is taken off the larger text's steps a byte.
constexpr double kHeldBack = 2 * 1024 * 18;
constexpr double kSlack = 0.25;

struct Growth {
    double small_rate, big_rate, held_back, ratio;
};

Growth growth_of(const Count& s, std::size_t small_size, const Count& b, std::size_t big_size, double slack) {
    const std::uint64_t once = work::bound(0);
    const double big_rate = static_cast<double>(b.steps > once ? b.steps - once : 0) / static_cast<double>(big_size);
    const double held_back = std::clamp(
        b.entries * static_cast<double>(small_size) / static_cast<double>(big_size) - s.entries, 0.0, kHeldBack);
    const double small_rate = (static_cast<double>(s.steps) + held_back) / static_cast<double>(small_size);
    return {small_rate, big_rate, held_back, std::max(0.0, big_rate - slack) / small_rate};
}

void check_growth(std::size_t index, const Parser& parser, Texts& texts) {
    const Pieces& pieces = texts.pieces;
    const std::string own = (pieces.mode & kOwnHead) != 0 ? parser.head : "";
    const std::string small = own + texts.small;
    const std::string big = own + texts.big;
    const Count s = run(index, parser, small, "the small text", &pieces);
    const Count b = run(index, parser, big, "the large text", &pieces);
    // A text that reads at one size and not at the other is read in other
    // ways (some elements count the units before them): not comparable.
    if (s.steps == 0 || s.read != b.read) return;
    const Growth g = growth_of(s, small.size(), b, big.size(), kSlack);
    const double growth = g.ratio, big_rate = g.big_rate;
    if (growth > kMargin) {
        // A growth, or a change at one size alone (a text of some length
        // read another way): a growth goes on through the middle size (a
        // weak one too, so without the slack).
        const std::string middle = own + texts.mid();
        const Count m = run(index, parser, middle, "the middle text", &pieces);
        const Growth first = growth_of(s, small.size(), m, middle.size(), 0);
        const Growth second = growth_of(m, middle.size(), b, big.size(), 0);
        if (m.read != s.read || first.ratio < kStepMargin || second.ratio < kStepMargin) {
            ++g_largest.changes;
            return;
        }
        // The unit's object and the fill's may each be read once more from
        // a size of their own, one rise after the other: a growth goes on
        // past the larger size too.
        const std::string far = own + texts.far();
        const Count f = run(index, parser, far, "the far text", &pieces);
        if (f.read != s.read || growth_of(b, big.size(), f, far.size(), 0).ratio < kStepMargin) {
            ++g_largest.changes;
            return;
        }
        std::fprintf(stderr,
                     "%s: %.3f steps a byte at %zu bytes (%llu steps, %.0f log entries' steps added), %.3f at %zu "
                     "bytes (%llu steps), %.3fx less %.2f; through %zu bytes (%llu steps): %.3fx then %.3fx\n"
                     "built from %s\n",
                     parser.name, g.small_rate, small.size(), static_cast<unsigned long long>(s.steps), g.held_back,
                     g.big_rate, big.size(), static_cast<unsigned long long>(b.steps), growth, kSlack, middle.size(),
                     static_cast<unsigned long long>(m.steps), first.ratio, second.ratio, pieces.describe().c_str());
        vantrel_fuzz::fail("steps a byte grew with the size");
    }
    feature_growth(index, growth, big_rate);
    Largest& l = g_largest;
    if (growth > l.growth) {
        l.growth = growth;
        l.growth_parser = parser.name;
        l.growth_small = small.size();
        l.growth_big = big.size();
        l.growth_pieces = pieces.describe();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    install_abort_handler();
    const std::string_view input = vantrel_fuzz::as_text(data, size);
    const auto& parsers = corvane::counted::parsers();
    for (std::size_t i = 0; i < parsers.size(); ++i) run(i, parsers[i], input, "the input", nullptr);
    const Pieces pieces(input);
    if (!pieces.grows()) return 0;
    Texts texts(pieces, (pieces.mode & kLarge) != 0 ? 16 * 1024 : 4 * 1024);
    for (std::size_t i = 0; i < parsers.size(); ++i) check_growth(i, parsers[i], texts);
    return 0;
}
