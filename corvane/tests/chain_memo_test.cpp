// The chain memo on its own: scripts of chain events (a chain begun, its
// elements read or failed, its end) and of the object protocol (commit_all,
// drop_all, forget_before), with what known() must say at each point.
#include "chain_memo.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::detail {
namespace {

using Type = Outcome::Type;

constexpr Chain W = Chain::Words;
constexpr Chain P = Chain::Pairs;
constexpr Chain B = Chain::BlockLines;
constexpr Chain M = Chain::PoolMembers;
constexpr Chain V = Chain::VirtualItems;

Outcome end_at(Pos at) { return Outcome::end(at); }
Outcome chain_error(Pos at, ErrorKind kind = ErrorKind::Tag, ErrorOutcome outcome = ErrorOutcome::Error) {
    return Outcome::error(Type::ChainError, at, outcome, kind, false);
}
// An element's error, `offset` bytes after the element.
Outcome element_error(Pos offset, ErrorKind kind = ErrorKind::Tag, ErrorOutcome outcome = ErrorOutcome::Error) {
    return Outcome::error(Type::ElementError, offset, outcome, kind, false);
}
Outcome incomplete(Type type, std::optional<Pos> needed) {
    return Outcome::error(type, needed.value_or(0), ErrorOutcome::Incomplete, ErrorKind::Tag, !needed);
}
const Outcome kPlain = ChainMemo::plain_failure();

std::string describe(Outcome o) {
    static const char* const kTypes[] = {"end", "chain error", "element error"};
    static const char* const kOutcomes[] = {"Error", "Failure", "Incomplete"};
    std::string out = kTypes[static_cast<int>(o.type())];
    if (o.type() != Type::End) {
        out.append(" ").append(kOutcomes[static_cast<int>(o.outcome())]);
        out.append(" ").append(error_kind_name(o.kind()));
    }
    if (o.no_count()) {
        out.append(" (no count)");
    } else {
        out.append(" ").append(std::to_string(o.value()));
    }
    return out;
}

// What the memo knows at (kind, pos).
std::string state(const ChainMemo& memo, Chain kind, Pos pos) {
    Outcome out = Outcome::end(0);
    return memo.known(ChainMemo::Run{kind, 0}, pos, out) ? describe(out) : "unknown";
}

// One step of a script: an operation, or what known() must say at `count`
// positions from `pos`, `stride` apart.
struct Step {
    enum Op : std::uint8_t {
        Begin,
        Read,
        Fail,
        Plain,
        End,
        EndAfterPlain,
        CommitAll,
        DropAll,
        ForgetBefore,
        Known,      // `outcome` at each position
        EndsAfter,  // an End `outcome.value()` bytes after each position
        Unknown,
    } op;
    Chain kind = W;
    Pos pos = 0;
    Outcome outcome = Outcome::end(0);
    Pos count = 1;  // Read too: that many elements
    Pos stride = 1;
};

Step begin(Chain k) { return {Step::Begin, k}; }
Step read(Chain k, Pos pos, Pos count = 1, Pos stride = 1) { return {Step::Read, k, pos, end_at(0), count, stride}; }
Step fail(Chain k, Pos pos, Outcome error) { return {Step::Fail, k, pos, error}; }
Step plain(Chain k, Pos pos) { return {Step::Plain, k, pos}; }
Step end(Chain k, Outcome outcome) { return {Step::End, k, 0, outcome}; }
Step end_after_plain(Chain k, Outcome outcome, Pos plain) { return {Step::EndAfterPlain, k, plain, outcome}; }
Step commit_all() { return {Step::CommitAll}; }
Step drop_all() { return {Step::DropAll}; }
Step forget_before(Pos pos) { return {Step::ForgetBefore, W, pos}; }
Step known(Chain k, Pos pos, Outcome o, Pos count = 1, Pos stride = 1) {
    return {Step::Known, k, pos, o, count, stride};
}
Step ends_after(Chain k, Pos pos, Pos bytes, Pos count = 1, Pos stride = 1) {
    return {Step::EndsAfter, k, pos, end_at(bytes), count, stride};
}
Step unknown(Chain k, Pos pos, Pos count = 1, Pos stride = 1) {
    return {Step::Unknown, k, pos, end_at(0), count, stride};
}

struct Case {
    std::string name;
    std::size_t size;  // the text's, which sets the log's cap
    std::vector<Step> steps;
};

void run(const Case& c) {
    ChainMemo memo(c.size);
    ASSERT_TRUE(memo.on());
    std::map<Chain, ChainMemo::Run> runs;  // no kind is nested in itself
    auto run_of = [&](Chain k) {
        EXPECT_TRUE(runs.count(k)) << "a script that uses a chain it did not begin";
        return runs[k];
    };
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (s.op) {
            case Step::Begin: runs[s.kind] = memo.begin(s.kind); break;
            case Step::Read:
                for (Pos n = 0; n < s.count; ++n) memo.element_read(run_of(s.kind), s.pos + n * s.stride);
                break;
            case Step::Fail: memo.element_failed(run_of(s.kind), s.pos, s.outcome); break;
            case Step::Plain: memo.element_failed_plain(run_of(s.kind), s.pos); break;
            case Step::End:
                memo.end(run_of(s.kind), s.outcome);
                runs.erase(s.kind);
                break;
            case Step::EndAfterPlain:
                memo.end_after_plain(run_of(s.kind), s.outcome, s.pos);
                runs.erase(s.kind);
                break;
            case Step::CommitAll: memo.commit_all(); break;
            case Step::DropAll: memo.drop_all(); break;
            case Step::ForgetBefore: memo.forget_before(s.pos); break;
            case Step::Known:
            case Step::EndsAfter:
            case Step::Unknown:
                // The first position that disagrees, not a failure for each.
                for (Pos n = 0; n < s.count; ++n) {
                    const Pos pos = s.pos + n * s.stride;
                    const std::string want = s.op == Step::Unknown     ? "unknown"
                                             : s.op == Step::EndsAfter ? describe(end_at(pos + s.outcome.value()))
                                                                       : describe(s.outcome);
                    const std::string got = state(memo, s.kind, pos);
                    if (got != want) {
                        ADD_FAILURE() << "at " << pos << " of kind " << static_cast<int>(s.kind) << ": " << got
                                      << ", expected " << want;
                        break;
                    }
                }
                break;
        }
    }
}

// Scripts of `count` like blocks: chains of one element each, `spacing`
// bytes apart from `first`, that end `bytes` after their element (or fail
// there), each entered as its object fails.
std::vector<Step> like_blocks(Chain k, Pos first, Pos count, Pos spacing, Pos bytes, bool fail) {
    std::vector<Step> out;
    for (Pos n = 0; n < count; ++n) {
        const Pos pos = first + n * spacing;
        out.push_back(begin(k));
        out.push_back(read(k, pos));
        out.push_back(end(k, fail ? chain_error(pos + bytes) : end_at(pos + bytes)));
        out.push_back(commit_all());
    }
    return out;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chain of one element at `pos` that ends at `at`, entered as its object
// fails.
std::vector<Step> ends(Chain k, Pos pos, Pos at) { return like_blocks(k, pos, 1, 1, at - pos, false); }

// `count` blocks of one element each, `spacing` apart, ending 1 to 5 bytes
// after it in turn.
std::vector<Step> mixed_blocks(Chain k, Pos first, Pos count, Pos spacing) {
    std::vector<Step> out;
    for (Pos n = 0; n < count; ++n) out = std::move(out) + like_blocks(k, first + n * spacing, 1, 1, 1 + n % 5, false);
    return out;
}

// Six words of a page with tables, which grow a position at a time in turn:
// their page's arena fills and its tables move, each time, to a new one.
std::vector<Step> growing_tables() {
    std::vector<Step> out;
    auto end_of = [](Pos word, Pos i) { return 3000 + 100 * word + 10 * (i % 5); };
    for (Pos i = 0; i < 24; ++i) {
        for (Pos word = 0; word < 6; ++word) out = std::move(out) + ends(B, 2048 + 64 * word + i, end_of(word, i));
    }
    for (Pos word = 0; word < 6; ++word) {
        for (Pos i = 0; i < 24; ++i) out.push_back(known(B, 2048 + 64 * word + i, end_at(end_of(word, i))));
        out.push_back(unknown(B, 2048 + 64 * word + 24, 40));
    }
    return out;
}

// The log's cap for texts of these sizes: a sixty-fourth of the text in
// entries, at least 1024.
struct Cap {
    std::size_t size;
    Pos entries;
};
constexpr Cap kCaps[] = {{0, 1024}, {64 << 10, 1024}, {128 << 10, 2048}, {1 << 20, 16384}};

// Each script on lines of its own: a chain's events, then what they leave.
// clang-format off
const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::vector<Case> out = {
            {"a successful chain waits in the log for commit_all", 0, {
                begin(W), read(W, 10), read(W, 13), end(W, end_at(20)),
                unknown(W, 10), unknown(W, 13),
                commit_all(),
                known(W, 10, end_at(20)), known(W, 13, end_at(20)),
                unknown(W, 11, 2), unknown(W, 9), unknown(W, 20), unknown(P, 10),
            }},
            {"drop_all forgets what the log holds, not what was entered", 0, {
                begin(W), read(W, 10), end(W, end_at(20)), commit_all(),
                begin(W), read(W, 30), read(W, 31), end(W, end_at(40)),
                drop_all(), commit_all(),
                known(W, 10, end_at(20)), unknown(W, 30, 2),
                begin(W), read(W, 50), end(W, end_at(60)), commit_all(),
                known(W, 50, end_at(60)),
            }},
            {"a failing chain enters what it and its nested chains read, at once", 0, {
                begin(P), read(P, 2), end(P, end_at(8)),  // before it: stays in the log
                begin(V),
                read(V, 10),
                begin(W), read(W, 21), read(W, 23), end(W, end_at(25)),
                read(V, 20),
                begin(W), read(W, 31), end_after_plain(W, end_at(40), 33),
                begin(B), read(B, 35), fail(B, 37, element_error(1, ErrorKind::IsNot)), end(B, end_at(39)),
                read(V, 30),
                fail(V, 45, element_error(3, ErrorKind::Char)),
                end(V, chain_error(48, ErrorKind::Char)),
                known(V, 10, chain_error(48, ErrorKind::Char), 3, 10),
                known(V, 45, element_error(3, ErrorKind::Char)),
                known(W, 21, end_at(25), 2, 2), known(W, 31, end_at(40)), known(W, 33, kPlain),
                known(B, 35, end_at(39)), known(B, 37, element_error(1, ErrorKind::IsNot)),
                unknown(P, 2),
                commit_all(),
                known(P, 2, end_at(8)),
            }},
            {"a word holds several outcomes", 0, {
                begin(W), read(W, 66), read(W, 70), end(W, end_at(100)), commit_all(),  // one outcome
                begin(W), read(W, 127), end(W, end_at(200)), commit_all(),              // a second
                begin(W), read(W, 64), end(W, chain_error(90, ErrorKind::IsA)), commit_all(),
                begin(W), read(W, 80), end_after_plain(W, end_at(110), 82), commit_all(),
                begin(W), fail(W, 68, element_error(5, ErrorKind::Digit, ErrorOutcome::Failure)),
                end(W, end_at(120)), commit_all(),
                begin(W), read(W, 65), end(W, incomplete(Type::ChainError, std::nullopt)), commit_all(),
                known(W, 64, chain_error(90, ErrorKind::IsA)),
                known(W, 65, incomplete(Type::ChainError, std::nullopt)),
                known(W, 66, end_at(100)), known(W, 70, end_at(100)),
                known(W, 68, element_error(5, ErrorKind::Digit, ErrorOutcome::Failure)),
                known(W, 80, end_at(110)), known(W, 82, kPlain), known(W, 127, end_at(200)),
                unknown(W, 63), unknown(W, 67), unknown(W, 69), unknown(W, 71, 9), unknown(W, 81),
                unknown(W, 83, 44), unknown(W, 128),
            }},
            // A third position that lies as far from its end as the first
            // does must not make the second's outcome relative.
            {"a word with one outcome at two positions gains a third", 0, {
                begin(P), read(P, 0), read(P, 4), end(P, end_at(10)), commit_all(),
                begin(P), read(P, 8), end(P, end_at(18)), commit_all(),
                known(P, 0, end_at(10)), known(P, 4, end_at(10)), known(P, 8, end_at(18)),
            }},
            {"like blocks keep a word's outcome relative to each position", 0,
                like_blocks(B, 128, 8, 8, 6, false) + like_blocks(B, 192, 3, 8, 3, true) + std::vector<Step>{
                    ends_after(B, 128, 6, 8, 8), unknown(B, 129, 7), unknown(B, 190),
                    known(B, 192, chain_error(195)), known(B, 200, chain_error(203)),
                    known(B, 208, chain_error(211)),
            }},
            // Then a position that ends where another does (not as far from
            // it), and one that ends further: they fit neither form.
            {"a word of like blocks gains outcomes that fit neither form", 0,
                like_blocks(B, 128, 8, 8, 6, false) + like_blocks(B, 185, 1, 1, 5, false) +
                like_blocks(B, 190, 1, 1, 60, false) + std::vector<Step>{
                    ends_after(B, 128, 6, 8, 8), ends_after(B, 185, 5), ends_after(B, 190, 60),
                    unknown(B, 186, 4), unknown(B, 191),
            }},
            // Blocks of five lengths, each ending where no other does: more
            // outcomes than a word holds in either form, so the word keeps a
            // table, which grows with positions between those it has, with
            // outcomes it has and new ones; a word after it then takes the
            // first one's place for several outcomes.
            {"a word's table keeps each position's outcome as it grows", 0,
                mixed_blocks(B, 256, 16, 4) + like_blocks(B, 258, 1, 1, 3, false) +
                like_blocks(B, 310, 1, 1, 1, false) + like_blocks(B, 299, 1, 1, 40, true) +
                like_blocks(B, 320, 1, 1, 10, false) + like_blocks(B, 321, 1, 1, 20, false) +
                like_blocks(B, 322, 1, 1, 10, false) + std::vector<Step>{
                    ends_after(B, 256, 1), ends_after(B, 260, 2), ends_after(B, 264, 3), ends_after(B, 268, 4),
                    ends_after(B, 272, 5), ends_after(B, 276, 1), ends_after(B, 316, 1), ends_after(B, 258, 3),
                    ends_after(B, 310, 1), known(B, 299, chain_error(339)),
                    unknown(B, 257), unknown(B, 259), unknown(B, 298), unknown(B, 311), unknown(B, 319),
                    ends_after(B, 320, 10), ends_after(B, 321, 20), known(B, 322, end_at(332)), unknown(B, 323),
            }},
            // Three words of several outcomes, whose words then take tables
            // one by one: the last word's outcomes take the place of the
            // first's, and grow there; the list shrinks, and goes.
            {"words of several outcomes go on to tables in turn", 0,
                ends(B, 1024, 1124) + ends(B, 1025, 1300) + ends(B, 1088, 1200) + ends(B, 1089, 1400) +
                ends(B, 1152, 1250) + ends(B, 1153, 1500) +
                ends(B, 1026, 1600) + ends(B, 1027, 1700) + ends(B, 1028, 1800) + std::vector<Step>{
                    known(B, 1024, end_at(1124)), known(B, 1028, end_at(1800)), known(B, 1088, end_at(1200)),
                    known(B, 1089, end_at(1400)), known(B, 1152, end_at(1250)), known(B, 1153, end_at(1500)),
                } + ends(B, 1154, 1900) + ends(B, 1090, 2000) + ends(B, 1091, 2100) + ends(B, 1092, 2200) +
                std::vector<Step>{
                    known(B, 1152, end_at(1250)), known(B, 1153, end_at(1500)), known(B, 1154, end_at(1900)),
                    known(B, 1089, end_at(1400)), known(B, 1092, end_at(2200)),
                } + ends(B, 1155, 2300) + ends(B, 1156, 2400) + std::vector<Step>{
                    known(B, 1024, end_at(1124)), known(B, 1025, end_at(1300)), known(B, 1026, end_at(1600)),
                    known(B, 1027, end_at(1700)), known(B, 1028, end_at(1800)),
                    known(B, 1088, end_at(1200)), known(B, 1089, end_at(1400)), known(B, 1090, end_at(2000)),
                    known(B, 1091, end_at(2100)), known(B, 1092, end_at(2200)),
                    known(B, 1152, end_at(1250)), known(B, 1153, end_at(1500)), known(B, 1154, end_at(1900)),
                    known(B, 1155, end_at(2300)), known(B, 1156, end_at(2400)),
                    unknown(B, 1029, 59), unknown(B, 1093, 59), unknown(B, 1157, 59),
            }},
            {"tables that grow in turn move in their page's arena", 0, growing_tables()},
            // Two chains on alternate positions of one word: past 32 known
            // positions a word's outcomes go to a table, whether it held one
            // outcome or a Several till then.
            {"a word of many positions with two outcomes", 0, {
                begin(W), read(W, 512, 32, 2), end(W, end_at(700)), commit_all(),
                begin(W), read(W, 513, 32, 2), end(W, end_at(800)), commit_all(),
                begin(W), read(W, 576, 20, 2), end(W, end_at(700)), commit_all(),
                begin(W), read(W, 577, 20, 2), end(W, chain_error(900, ErrorKind::IsA)), commit_all(),
                known(W, 512, end_at(700), 32, 2), known(W, 513, end_at(800), 32, 2),
                known(W, 576, end_at(700), 20, 2), known(W, 577, chain_error(900, ErrorKind::IsA), 20, 2),
                unknown(W, 616, 24),
            }},
            // Ends more than 2 MB past a word do not fit the short codes of a
            // Several: the word keeps a table of wide codes at once, or when
            // the first such end comes.
            {"outcomes that lie far from their word", 0, {
                begin(B), read(B, 1u << 22), end(B, end_at((1u << 22) + (3u << 21))), commit_all(),
                begin(B), read(B, (1u << 22) + 5), end(B, end_at((1u << 22) + 10)), commit_all(),
                begin(B), read(B, (1u << 22) + 9), end(B, chain_error((1u << 22) + 20)), commit_all(),
                begin(B), read(B, (1u << 22) + 64), end(B, end_at((1u << 22) + 70)), commit_all(),
                begin(B), read(B, (1u << 22) + 65), end(B, end_at((1u << 22) + 72)), commit_all(),
                begin(B), read(B, (1u << 22) + 66), end(B, end_at((1u << 22) + 200)), commit_all(),
                begin(B), read(B, (1u << 22) + 67), end(B, end_at((1u << 22) + 300)), commit_all(),
                begin(B), read(B, (1u << 22) + 68), end(B, end_at((1u << 22) + 400)), commit_all(),
                begin(B), read(B, (1u << 22) + 69), end(B, end_at((1u << 22) + (5u << 21))), commit_all(),
                begin(B), read(B, (1u << 22) + 70), end(B, end_at((1u << 22) + 72)), commit_all(),
                known(B, 1u << 22, end_at((1u << 22) + (3u << 21))), known(B, (1u << 22) + 5, end_at((1u << 22) + 10)),
                known(B, (1u << 22) + 9, chain_error((1u << 22) + 20)),
                known(B, (1u << 22) + 64, end_at((1u << 22) + 70)), known(B, (1u << 22) + 65, end_at((1u << 22) + 72)),
                known(B, (1u << 22) + 66, end_at((1u << 22) + 200)),
                known(B, (1u << 22) + 67, end_at((1u << 22) + 300)),
                known(B, (1u << 22) + 68, end_at((1u << 22) + 400)),
                known(B, (1u << 22) + 69, end_at((1u << 22) + (5u << 21))),
                known(B, (1u << 22) + 70, end_at((1u << 22) + 72)),
                unknown(B, (1u << 22) + 1, 4), unknown(B, (1u << 22) + 71),
            }},
            {"each field of an outcome survives the log", 0, {
                begin(V),
                fail(V, 10, element_error(0)),
                fail(V, 20, element_error(UINT32_MAX - 20, ErrorKind::Many1, ErrorOutcome::Failure)),
                fail(V, 30, incomplete(Type::ElementError, 7)),
                fail(V, 40, incomplete(Type::ElementError, std::nullopt)),
                end(V, chain_error(UINT32_MAX, ErrorKind::Many1, ErrorOutcome::Failure)),
                begin(W), read(W, 50), end(W, chain_error(77, ErrorKind::SeparatedList, ErrorOutcome::Failure)),
                begin(P), read(P, 60), end(P, incomplete(Type::ChainError, 123456)),
                begin(B), read(B, 70), end(B, incomplete(Type::ChainError, std::nullopt)),
                known(V, 10, element_error(0)),
                known(V, 20, element_error(UINT32_MAX - 20, ErrorKind::Many1, ErrorOutcome::Failure)),
                known(V, 30, incomplete(Type::ElementError, 7)),
                known(V, 40, incomplete(Type::ElementError, std::nullopt)),
                known(W, 50, chain_error(77, ErrorKind::SeparatedList, ErrorOutcome::Failure)),
                known(P, 60, incomplete(Type::ChainError, 123456)),
                known(B, 70, incomplete(Type::ChainError, std::nullopt)),
            }},
            {"positions across word and page boundaries", 0, {
                begin(M),
                read(M, 0), read(M, 63), read(M, 64), read(M, 4095), read(M, 4096), read(M, 8191),
                read(M, 8192), read(M, 1 << 20), read(M, (1 << 20) + 4095),
                end(M, end_at((1 << 20) + 5000)),
                begin(B), read(B, 4090), end(B, end_at(4096)), begin(B), read(B, 4098), end(B, end_at(4104)),
                begin(P), plain(P, 127), plain(P, 128), read(P, 129), end(P, end_at(200)),
                begin(W), read(W, 0xFFFFF000u), end(W, end_at(0xFFFFFFFFu)),
                commit_all(),
                known(M, 0, end_at((1 << 20) + 5000)), known(M, 63, end_at((1 << 20) + 5000), 2),
                known(M, 4095, end_at((1 << 20) + 5000), 2), known(M, 8191, end_at((1 << 20) + 5000), 2),
                known(M, 1 << 20, end_at((1 << 20) + 5000), 2, 4095),
                unknown(M, 1), unknown(M, 62), unknown(M, 65), unknown(M, 4094), unknown(M, 4097),
                unknown(M, 8190), unknown(M, 8193), unknown(M, (1 << 20) - 1), unknown(M, (1 << 20) + 1),
                unknown(M, (1 << 20) + 4096),
                ends_after(B, 4090, 6), ends_after(B, 4098, 6), unknown(B, 4096),
                known(P, 127, kPlain, 2), known(P, 129, end_at(200)), unknown(P, 126), unknown(P, 130),
                known(W, 0xFFFFF000u, end_at(0xFFFFFFFFu)), unknown(W, 0xFFFFF001u), unknown(W, 0xFFFFFFFFu),
            }},
            {"forget_before lets whole pages go", 0, {
                begin(W), read(W, 100), read(W, 4095), read(W, 4096), read(W, 9000), read(W, 12288),
                end(W, end_at(20000)), commit_all(),
                forget_before(4095),  // the page of 4095 is still read from
                known(W, 100, end_at(20000)),
                forget_before(4096),
                unknown(W, 100), unknown(W, 4095), known(W, 4096, end_at(20000)), known(W, 9000, end_at(20000)),
                forget_before(100),  // never back
                known(W, 4096, end_at(20000)),
                // Later objects start after what was let go, and so does what
                // they enter (entering before it is a broken invariant).
                begin(W), read(W, 5000), end(W, end_at(6000)), commit_all(),
                known(W, 5000, end_at(6000)),
                forget_before(12287),
                unknown(W, 4096), unknown(W, 5000), known(W, 9000, end_at(20000)), known(W, 12288, end_at(20000)),
            }},
            {"forget_before before anything is known", 0, {
                forget_before(8192),
                begin(W), read(W, 8200), end(W, end_at(9000)), commit_all(),
                unknown(W, 100), known(W, 8200, end_at(9000)),
            }},
            {"end_after_plain with the failure as far from the end as one entry holds", 0, {
                begin(W), read(W, 10), end_after_plain(W, end_at(100 + 65535), 100), commit_all(),
                known(W, 10, end_at(100 + 65535)), known(W, 100, kPlain), unknown(W, 100 + 65535),
            }},
            {"end_after_plain with the failure further from the end", 0, {
                begin(W), read(W, 10), end_after_plain(W, end_at(100 + 65536), 100), commit_all(),
                known(W, 10, end_at(100 + 65536)), known(W, 100, kPlain), unknown(W, 100 + 65536),
            }},
            {"end_after_plain of a failing chain enters it at once", 0, {
                begin(W), read(W, 10), end_after_plain(W, chain_error(150, ErrorKind::IsNot), 100),
                known(W, 10, chain_error(150, ErrorKind::IsNot)), known(W, 100, kPlain),
            }},
            // The first 1024 entries are entered as the 1025th comes.
            {"a running chain's elements wait for its end when the log is entered early", 0, {
                begin(W), read(W, 0, 1100),
                unknown(W, 0, 1100),
                end(W, end_at(5000)),
                known(W, 0, end_at(5000), 1024), unknown(W, 1024, 76),
                commit_all(),
                known(W, 0, end_at(5000), 1100),
            }},
            {"a running chain fails after the log was entered early", 0, {
                begin(V),
                begin(W), read(W, 0, 10), end(W, end_at(12)),
                read(V, 0), read(V, 20, 1100),
                known(W, 0, end_at(12), 10), unknown(V, 0), unknown(V, 20, 1100),
                end(V, chain_error(9000)),
                known(V, 0, chain_error(9000)), known(V, 20, chain_error(9000), 1100),
            }},
            {"a running chain ends after a plain failure, its elements waiting", 0, {
                begin(W), read(W, 0, 1100), end_after_plain(W, end_at(5000), 1100),
                known(W, 0, end_at(5000), 1024),
                commit_all(),
                known(W, 0, end_at(5000), 1100), known(W, 1100, kPlain),
            }},
            {"a chain ends as the log fills", 0, {
                begin(W), read(W, 0, 1024), end(W, end_at(5000)),
                known(W, 0, end_at(5000), 1024),
            }},
            {"a chain ends after a plain failure as the log fills", 0, {
                begin(W), read(W, 0, 1024), end_after_plain(W, end_at(5000), 1024),
                known(W, 0, end_at(5000), 1024),
                commit_all(),
                known(W, 1024, kPlain),
            }},
        };
        // At its cap the log enters nothing; one entry more enters what it
        // held, and what comes after waits for commit_all or drop_all.
        for (const Cap& cap : kCaps) {
            const Pos n = cap.entries;
            out.push_back({"the log of a text of " + std::to_string(cap.size) + " bytes holds " + std::to_string(n) +
                           " entries", cap.size, {
                begin(W), read(W, 0, n - 1, 2), end(W, end_at(2 * n + 10)),
                unknown(W, 0),
                begin(P), read(P, 3 * n),
                known(W, 0, end_at(2 * n + 10), n - 1, 2), unknown(P, 3 * n),
                end(P, end_at(3 * n + 5)), drop_all(), commit_all(),
                unknown(P, 3 * n), known(W, 0, end_at(2 * n + 10), n - 1, 2),
            }});
        }
        return out;
    }();
    return all;
}
// clang-format on

class Memo : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Memo, LeavesTheStatesItsScriptSays) {
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    run(c);
}

INSTANTIATE_TEST_SUITE_P(ChainMemo, Memo, ::testing::Range(std::size_t{0}, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name;
                             for (const char ch : cases()[param.param].name) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace corvane::detail
