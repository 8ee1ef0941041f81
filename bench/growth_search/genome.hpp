// Genomes (a head, a unit repeated and a tail, and optionally a fill with its
// end, each a list of tokens), what a lead is known by, and the breeding of
// new genomes from old ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "counted.hpp"
#include "vocabulary.hpp"

namespace growth_search {

namespace counted = corvane::counted;

struct Genome {
    Tokens head, unit, tail, fill, end;

    counted::Family family() const {
        return counted::Family{"", joined(head), joined(unit), joined(tail), joined(fill), joined(end)};
    }
    std::string key() const {
        return joined(head) + '\x01' + joined(unit) + '\x01' + joined(tail) + '\x01' + joined(fill) + '\x01' +
               joined(end);
    }
};

// What a lead is known by: the keywords of its head, unit and tail (any
// other word, a name or a number, as "#"), and its fill; a lead of no words
// by its unit, white space aside.
struct Signature {
    std::set<std::string> words;
    std::string fill;
    std::string unit;

    explicit Signature(const Genome& g);

    // Whether a genome that grows is this lead found again: it holds every
    // keyword of the lead's, and its fill is the lead's. Variants of a lead
    // (other separators, braces, names, or words added) are one lead; growth
    // of another cause that shares a lead's words shows once that lead is
    // fixed.
    bool covers(const Signature& other) const;
};

class Breeder {
public:
    explicit Breeder(std::uint64_t seed);

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }

    // A token or phrase of any class, as tokens; a keyword is one of the
    // words of the genome's kind half the time, and is followed by a
    // separator half the time, as keywords are in a body.
    Tokens any_piece();

    // A fresh genome, like the catalogue's random mixes: keywords, braces,
    // quotes and separators, under a random head.
    Genome random_genome();

    // One mutation of `g` most often, sometimes more; some take from `other`.
    Genome child(Genome g, const Genome& other);

private:
    Tokens& some_part(Genome& g);
    void mutate(Genome& g, const Genome& other);
    // Keeps a genome within bounds: a unit of at least one token (the text
    // repeats it) and parts short enough that a unit repeats many times at
    // the search's sizes.
    void repair(Genome& g);

    std::mt19937_64 rng_;
    std::vector<std::string> heads_;
    std::size_t kind_ = kKinds.size();  // of the genome being mutated
};

}  // namespace growth_search
