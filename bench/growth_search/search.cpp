// The search loop: children bred from the seeds and each parser's elites,
// scored by the growth of every parser's steps a byte; the leads, pared and
// known by their signatures, handed to the rechecks; progress and results
// printed.
#include "search.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "curve.hpp"
#include "rechecks.hpp"
#include "vocabulary.hpp"

namespace growth_search {

namespace {

struct Entry {
    Genome genome;
    double score;
    std::string key;
    std::string behaviour;
};

// Steps a byte at s and 4s, rounded: genomes that differ only in tokens that
// change nothing share it, and an elite keeps one of them.
std::string behaviour(const Curve& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f/%.2f", c.at[0], c.at[1]);
    return buf;
}

class Search {
public:
    explicit Search(const Options& o)
        : o_(o),
          breeder_(o.seed),
          rechecks_(o.recheck_sizes, o.recheck_seconds, o.margin),
          signatures_(parsers().size()) {
        for (auto& e : elites_) e.resize(parsers().size());
    }

    int run(std::vector<Genome> seeds) {
        start_ = Clock::now();
        // A seed that is a lead is no parent: its children would be leads
        // found again.
        for (Genome& g : seeds) {
            if (!evaluate(g)) seeds_.push_back(std::move(g));
            rechecks_.poll();
        }
        std::printf("%zu seeds in %.1f s, %zu of them parents\n", seeds.size(), elapsed(), seeds_.size());
        Clock::time_point next_report = Clock::now() + std::chrono::seconds(30);
        while (o_.evaluations != 0 ? evaluations_ < o_.evaluations : elapsed() < o_.seconds) {
            evaluate(breed());
            ++evaluations_;
            rechecks_.poll();
            if (Clock::now() >= next_report) {
                report_progress();
                next_report += std::chrono::seconds(30);
            }
        }
        const double searched = elapsed();
        while (!rechecks_.idle()) {
            rechecks_.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return finish(searched);
    }

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // A child of a seed, or of an elite of one parser (a tournament of
    // three): the elites of growth hold the shapes that grow a little, those
    // of work the shapes a parser works hardest on, and growth comes in one
    // step from a seed or from either as often as not. The other parent,
    // for splices, is any of them.
    Genome breed() {
        if (breeder_.chance(0.05)) return breeder_.random_genome();
        Genome parent = chosen(breeder_.chance(0.35));
        return breeder_.child(std::move(parent), chosen(breeder_.chance(0.5)));
    }

    Genome chosen(bool seed) {
        const std::vector<Entry>& pool = elites_[breeder_.below(2)][breeder_.below(parsers().size())];
        if ((seed || pool.empty()) && !seeds_.empty()) return breeder_.pick(seeds_);
        if (pool.empty()) return breeder_.random_genome();
        const Entry* best = &breeder_.pick(pool);
        for (int i = 0; i < 2; ++i) {
            const Entry& e = breeder_.pick(pool);
            if (e.score > best->score) best = &e;
        }
        return best->genome;
    }

    // Steps a byte of every parser at s and 4s, and at larger sizes while
    // they grow; a growth by the margin at every size is a lead. Returns
    // whether `g` is a lead (new or found again) of some parser.
    bool evaluate(const Genome& g) {
        bool grew = false;
        const counted::Family f = g.family();
        const std::string a = f.text(o_.size), b = f.text(4 * o_.size);
        const std::string key = g.key();
        for (std::size_t i = 0; i < parsers().size(); ++i) {
            const counted::Parser& p = parsers()[i];
            Curve c{{per_byte(steps_of(p, a), a.size()), per_byte(steps_of(p, b), b.size())}};
            // A lead found again is not measured further, nor bred from.
            if (c.growth(0) >= o_.margin && !signatures_[i].empty() && known(i, g)) {
                grew = true;
                continue;
            }
            extend(p, f, o_.size, kLook, c);
            if (is_lead(c, o_.size, o_.margin)) {
                grew = true;
                lead(i, g);
                continue;  // a lead breeds no more: the elites look for other growth
            }
            // Growth scores its least over the pairs of sizes measured, so
            // that a jump between two sizes counts for nothing.
            offer(elites_[kGrowth][i], Entry{g, c.least_growth(), key, behaviour(c)});
            offer(elites_[kWork][i], Entry{g, c.at[1], key, behaviour(c)});
        }
        return grew;
    }

    // Enters a genome into elites when it scores above the worst and behaves
    // unlike the others (of two that behave alike, the shorter stays).
    void offer(std::vector<Entry>& pool, Entry e) {
        for (Entry& x : pool) {
            if (x.key == e.key) return;
            if (x.behaviour == e.behaviour) {
                if (e.key.size() < x.key.size()) x = std::move(e);
                return;
            }
        }
        if (pool.size() < o_.elite) {
            pool.push_back(std::move(e));
            return;
        }
        auto worst = std::min_element(pool.begin(), pool.end(),
                                      [](const Entry& l, const Entry& r) { return l.score < r.score; });
        if (worst->score < e.score) *worst = std::move(e);
    }

    // The curve of parser `i` on `g`, when it is a lead's.
    std::optional<Curve> grows(std::size_t i, const Genome& g) {
        const counted::Family f = g.family();
        Curve c = curve_of(parsers()[i], f, o_.size);
        extend(parsers()[i], f, o_.size, o_.margin, c);
        if (!is_lead(c, o_.size, o_.margin)) return std::nullopt;
        return c;
    }

    // Drops the fill, then each token of each part in turn, while the growth
    // holds at the first pair of sizes, or, if what is left of that is no
    // lead, at the first two: what is left is what the growth needs. A
    // separator between two words stays, so that a lead reads as the
    // grammar's words.
    Genome pared(std::size_t i, const Genome& g) {
        for (std::size_t pairs : {std::size_t{1}, std::size_t{2}}) {
            Genome p = pared_by(i, g, pairs);
            if (grows(i, p)) return p;
        }
        return g;
    }

    Genome pared_by(std::size_t i, Genome g, std::size_t pairs) {
        const auto holds = [&](const Genome& c) {
            if (joined(c.unit).empty()) return false;
            const counted::Family f = c.family();
            Curve curve = curve_of(parsers()[i], f, o_.size);
            if (pairs > 1) extend(parsers()[i], f, o_.size, o_.margin, curve);
            return curve.at.size() > pairs && curve.least_growth() >= o_.margin;
        };
        if (!g.fill.empty()) {
            // Without the fill, what ends it may still be needed: it goes
            // after the tail.
            for (bool keep_end : {false, true}) {
                Genome c = g;
                if (keep_end) c.tail.insert(c.tail.end(), c.end.begin(), c.end.end());
                c.fill.clear();
                c.end.clear();
                if (holds(c)) {
                    g = std::move(c);
                    break;
                }
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            bool changed = false;
            for (Tokens Genome::*part : {&Genome::unit, &Genome::head, &Genome::tail, &Genome::end, &Genome::fill}) {
                for (std::size_t t = 0; t < (g.*part).size();) {
                    const Tokens& tokens = g.*part;
                    if (is_separator(tokens[t]) && t > 0 && t + 1 < tokens.size() && is_word(tokens[t - 1]) &&
                        is_word(tokens[t + 1])) {
                        ++t;
                        continue;
                    }
                    Genome c = g;
                    (c.*part).erase((c.*part).begin() + static_cast<std::ptrdiff_t>(t));
                    if (part == &Genome::fill && c.fill.empty()) c.end.clear();
                    if (holds(c)) {
                        g = std::move(c);
                        changed = true;
                    } else {
                        ++t;
                    }
                }
            }
            if (!changed) break;
        }
        return g;
    }

    // Whether a genome that grows is a lead of parser `i` found again.
    bool known(std::size_t i, const Genome& g) {
        const Signature f(g);
        for (const Signature& k : signatures_[i]) {
            if (k.covers(f)) {
                ++found_again_;
                return true;
            }
        }
        return false;
    }

    void lead(std::size_t i, const Genome& g) {
        const std::string raw = std::to_string(i) + '\x02' + g.key();
        if (!tried_.insert(raw).second) return;
        if (known(i, g)) return;
        const Genome p = pared(i, g);
        if (known(i, p)) return;
        signatures_[i].emplace_back(p);
        auto l = std::make_unique<Lead>();
        l->parser = i;
        l->genome = p;
        l->search = *grows(i, p);
        l->seconds = elapsed();
        l->evaluations = evaluations_;
        std::printf("lead %zu after %.1f s (%llu children): %s", leads_.size() + 1, l->seconds,
                    static_cast<unsigned long long>(l->evaluations), describe(*l).c_str());
        std::fflush(stdout);
        rechecks_.add(l.get());
        leads_.push_back(std::move(l));
    }

    std::string describe(const Lead& l) const {
        std::string out = std::string(parsers()[l.parser].name) + "\n  head " + quoted(joined(l.genome.head)) +
                          "\n  unit " + quoted(joined(l.genome.unit)) + "\n  tail " + quoted(joined(l.genome.tail));
        if (!l.genome.fill.empty()) {
            out += "\n  fill " + quoted(joined(l.genome.fill)) + "\n  end  " + quoted(joined(l.genome.end));
        }
        char buf[160];
        out += "\n  steps a byte:";
        for (std::size_t k = 0; k < l.search.at.size(); ++k) {
            std::snprintf(buf, sizeof buf, "%s %.1f at %zu KB", k == 0 ? "" : ",", l.search.at[k],
                          (o_.size << (2 * k)) >> 10);
            out += buf;
        }
        const auto& sizes = rechecks_.sizes();
        if (!l.recheck.empty() || l.timed_out || l.failed) {
            out += "; recheck:";
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                if (k < l.recheck.size()) {
                    std::snprintf(buf, sizeof buf, " %.1f at %g MB", l.recheck[k], static_cast<double>(sizes[k]) / 1e6);
                } else {
                    std::snprintf(buf, sizeof buf, " %s at %g MB", l.failed ? "failed" : "timeout",
                                  static_cast<double>(sizes[k]) / 1e6);
                }
                out += buf;
                if (k + 1 < sizes.size()) out += ',';
            }
        }
        return out + "\n";
    }

    void report_progress() {
        std::printf("%.0f s: %llu children (%.0f a second), %zu leads, %llu found again; most steps a byte at 4s:",
                    elapsed(), static_cast<unsigned long long>(evaluations_),
                    static_cast<double>(evaluations_) / std::max(elapsed(), 1e-9), leads_.size(),
                    static_cast<unsigned long long>(found_again_));
        print_best(kWork, 1);
        std::printf("; largest growth short of a lead:");
        print_best(kGrowth, 2);
        std::printf("\n");
        std::fflush(stdout);
    }

    // Per parser, the best score among the elites of one kind.
    void print_best(std::size_t kind, int digits) const {
        for (std::size_t i = 0; i < parsers().size(); ++i) {
            double best = 0;
            for (const Entry& e : elites_[kind][i]) best = std::max(best, e.score);
            std::printf(" %s %.*f", parsers()[i].name, digits, best);
        }
    }

    int finish(double searched) {
        std::size_t survived = 0;
        std::string text;
        for (const auto& l : leads_) {
            if (!l->survived) continue;
            ++survived;
            char buf[96];
            std::snprintf(buf, sizeof buf, "lead %zu (after %.1f s, %llu children): ", survived, l->seconds,
                          static_cast<unsigned long long>(l->evaluations));
            text += buf + describe(*l);
        }
        std::printf(
            "searched %.1f s: %llu children (%.0f a second), seed %llu; %zu leads, %zu survived the "
            "recheck, %llu found again\n",
            searched, static_cast<unsigned long long>(evaluations_),
            static_cast<double>(evaluations_) / std::max(searched, 1e-9), static_cast<unsigned long long>(o_.seed),
            leads_.size(), survived, static_cast<unsigned long long>(found_again_));
        report_progress();
        for (const auto& l : leads_) {
            if (!l->survived) std::printf("dropped at the recheck: %s", describe(*l).c_str());
        }
        std::printf("%s", text.c_str());
        if (!o_.out.empty()) {
            std::ofstream out(o_.out);
            out << text;
            std::printf("%zu surviving leads written to %s\n", survived, o_.out.c_str());
        }
        return survived == 0 ? 0 : 1;
    }

    Options o_;
    Breeder breeder_;
    Rechecks rechecks_;
    // Per parser, the genomes that grow most, and those it works hardest on.
    static constexpr std::size_t kGrowth = 0, kWork = 1;
    std::array<std::vector<std::vector<Entry>>, 2> elites_;
    std::vector<std::vector<Signature>> signatures_;  // per parser, the leads found
    std::set<std::string> tried_;                     // genomes already tried as leads
    std::vector<std::unique_ptr<Lead>> leads_;
    std::vector<Genome> seeds_;  // those that are no lead
    std::uint64_t evaluations_ = 0;
    std::uint64_t found_again_ = 0;
    Clock::time_point start_;
};

}  // namespace

int search(const Options& o, std::vector<Genome> seeds) { return Search(o).run(std::move(seeds)); }

}  // namespace growth_search
