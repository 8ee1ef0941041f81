// Genomes and their breeding: what a lead is known by, and the mutations and
// splices that make a child of one genome (or two).
#include "genome.hpp"

#include <algorithm>
#include <utility>

namespace growth_search {

// Builds and breeds genomes, which are token lists split into head, unit, tail, fill and end, and
// reduces each to a Signature that leads are compared by. Breeder owns a seeded rng, a list of
// heads built once, and kind_, the kind last read from a genome. random_genome and child each set
// kind_ first, so that any_piece, reached from their loops and from mutate, leans toward that
// kind's words. child mutates a copy one or more times and then runs repair, which bounds every
// part, so each genome handed out has a unit and parts of limited size.
Signature::Signature(const Genome& g) : fill(joined(g.fill)) {
    // Built once, on the first Signature made, and shared by all later ones: every word token
    // found in the keywords and in each kind's words.
    static const std::set<std::string> keywords = [] {
        std::set<std::string> out;
        auto add = [&](const std::string& phrase) {
            for (const std::string& t : tokens_of(phrase)) {
                if (is_word(t)) out.insert(t);
            }
        };
        for (const std::string& k : kKeywords) add(k);
        for (const Kind& k : kKinds) {
            for (const std::string& w : k.words) add(w);
        }
        return out;
    }();
    // Words outside the keyword set all become "#", so two genomes that differ only in such words
    // get equal word sets.
    for (const Tokens* part : {&g.head, &g.unit, &g.tail}) {
        for (const std::string& t : *part) {
            if (is_word(t)) words.insert(keywords.count(t) != 0 ? t : "#");
        }
    }
    // The unit without its separators, compared only when the signature has no words.
    for (const std::string& t : g.unit) {
        if (!is_separator(t)) unit += t;
    }
}

// True when fills match and this signature's words are a subset of the other's, for example {x, #}
// covers {x, y, #}; with no words, the separator-free units must be equal.
bool Signature::covers(const Signature& other) const {
    if (fill != other.fill) return false;
    if (words.empty()) return unit == other.unit;
    return std::includes(other.words.begin(), other.words.end(), words.begin(), words.end());
}

// Heads come from each kind's header, alone or followed by each inner phrase after a newline or a
// space, then each parser's head, an empty head and three fixed heads that leave two braces open.
Breeder::Breeder(std::uint64_t seed) : rng_(seed) {
    for (const Kind& k : kKinds) {
        heads_.push_back(k.header + "\n");
        for (const std::string& inner : k.inner) {
            heads_.push_back(k.header + "\n " + inner + "\n");
            heads_.push_back(k.header + " " + inner + "\n");
        }
    }
    for (const counted::Parser& p : counted::parsers()) heads_.emplace_back(p.head);
    heads_.emplace_back("");
    heads_.emplace_back("ltm pool p {\n members {\n");
    heads_.emplace_back("ltm virtual v {\n profiles {\n");
    heads_.emplace_back("ltm data-group internal d {\n records {\n");
}

// Eight cases with unequal odds: cases 0 and 1 both draw a keyword or kind word, and only they may
// add a trailing separator.
Tokens Breeder::any_piece() {
    switch (below(8)) {
        case 0:
        case 1: {
            // kind_ is used only when it indexes kKinds, and even then half the time the word
            // comes from the general keywords.
            Tokens t = tokens_of(kind_ < kKinds.size() && chance(0.5) ? pick(kKinds[kind_].words) : pick(kKeywords));
            if (chance(0.5)) t.push_back(pick(kSeparators));
            return t;
        }
        case 2: return {pick(kSeparators)};
        case 3: return tokens_of(pick(kPunctuation));
        case 4: return tokens_of(pick(kNumbers));
        case 5: return tokens_of(pick(kWords));
        case 6: return tokens_of(pick(kPhrases));
        default: {
            const Kind& k = kind_ < kKinds.size() && chance(0.5) ? kKinds[kind_] : pick(kKinds);
            return tokens_of(chance(0.3) ? k.header : pick(k.inner));
        }
    }
}

// Between one and eight pieces (1 + below(8)), each followed by a separator with odds 0.7; fill
// and end are added together or not at all.
Genome Breeder::random_genome() {
    Genome g;
    g.head = tokens_of(pick(heads_));
    // Set before any_piece runs below, since the pieces lean on it.
    kind_ = kind_of(joined(g.head));
    const std::size_t parts = 1 + below(8);
    for (std::size_t i = 0; i < parts; ++i) {
        Tokens piece = any_piece();
        g.unit.insert(g.unit.end(), piece.begin(), piece.end());
        if (chance(0.7)) g.unit.push_back(pick(kSeparators));
    }
    g.tail = tokens_of(pick(kTails));
    if (chance(0.1)) {
        g.fill = tokens_of(pick(kFills));
        g.end = tokens_of(pick(kEnds));
    }
    return g;
}

// g is taken by value, so the caller's genome is left unchanged; kind_ is read from head and unit
// together.
Genome Breeder::child(Genome g, const Genome& other) {
    kind_ = kind_of(joined(g.head) + joined(g.unit));
    // One mutation when the first chance passes, two when the second does, otherwise 3 + below(3).
    const std::size_t times = chance(0.6) ? 1 : chance(0.6) ? 2 : 3 + below(3);
    for (std::size_t i = 0; i < times; ++i) mutate(g, other);
    repair(g);
    return g;
}

// Out of 20 draws, 12 pick the unit, 4 the head and 3 the tail; the last picks the fill, or the
// unit when there is no fill.
Tokens& Breeder::some_part(Genome& g) {
    const std::size_t r = below(20);
    if (r < 12) return g.unit;
    if (r < 16) return g.head;
    if (r < 19) return g.tail;
    return g.fill.empty() ? g.unit : g.fill;
}

void Breeder::mutate(Genome& g, const Genome& other) {
    switch (below(13)) {
        case 0:
        case 1: {  // insert a token or phrase
            Tokens& part = some_part(g);
            Tokens piece = any_piece();
            part.insert(part.begin() + static_cast<std::ptrdiff_t>(below(part.size() + 1)), piece.begin(), piece.end());
            break;
        }
        case 2: {  // delete a slice of one to three tokens
            Tokens& part = some_part(g);
            if (part.empty()) break;
            const std::size_t at = below(part.size());
            // Capped at the tokens left from at: with 4 tokens and at = 3, n is 1 whatever
            // below(3) gives.
            const std::size_t n = std::min(part.size() - at, 1 + below(3));
            part.erase(part.begin() + static_cast<std::ptrdiff_t>(at),
                       part.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 3: {  // replace a token
            Tokens& part = some_part(g);
            if (part.empty()) break;
            const std::size_t at = below(part.size());
            // A separator is swapped only for another separator, so the part keeps its shape.
            Tokens piece = is_separator(part[at]) ? Tokens{pick(kSeparators)} : any_piece();
            part.erase(part.begin() + static_cast<std::ptrdiff_t>(at));
            part.insert(part.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        // seen keeps duplicates, so a separator used often is more likely to be picked; an empty
        // target deletes every copy instead of replacing it.
        case 4: {  // change one separator everywhere (or to none)
            std::vector<std::string> seen;
            for (Tokens* part : {&g.head, &g.unit, &g.tail, &g.fill, &g.end}) {
                for (const std::string& t : *part) {
                    if (is_separator(t)) seen.push_back(t);
                }
            }
            if (seen.empty()) break;
            const std::string from = pick(seen);
            const std::string to = chance(0.15) ? std::string() : pick(kSeparators);
            for (Tokens* part : {&g.head, &g.unit, &g.tail, &g.fill, &g.end}) {
                Tokens out;
                for (const std::string& t : *part) {
                    if (t != from) {
                        out.push_back(t);
                    } else if (!to.empty()) {
                        out.push_back(to);
                    }
                }
                *part = std::move(out);
            }
            break;
        }
        case 5: {  // splice: a prefix of this unit, a suffix of the other's
            // a and b each range over 0 to size, so the child may keep all or none of its own unit
            // and take all or none of the other's.
            const std::size_t a = below(g.unit.size() + 1);
            const std::size_t b = below(other.unit.size() + 1);
            g.unit.resize(a);
            g.unit.insert(g.unit.end(), other.unit.begin() + static_cast<std::ptrdiff_t>(b), other.unit.end());
            break;
        }
        case 6: {  // a head or tail from the other genome, from the lists, or swapped
            const std::size_t r = below(5);
            if (r == 0) g.head = other.head;
            if (r == 1) g.tail = other.tail;
            if (r == 2) g.head = tokens_of(pick(heads_));
            if (r == 3) g.tail = tokens_of(pick(kTails));
            if (r == 4) std::swap(g.head, g.tail);
            break;
        }
        case 7: {  // duplicate a slice of the unit
            if (g.unit.empty()) break;
            const std::size_t at = below(g.unit.size());
            const std::size_t n = std::min(g.unit.size() - at, 1 + below(6));
            // Copied out first, because inserting a vector's own range into itself is not allowed;
            // the copy lands just after the slice, so it repeats back to back.
            const Tokens slice(g.unit.begin() + static_cast<std::ptrdiff_t>(at),
                               g.unit.begin() + static_cast<std::ptrdiff_t>(at + n));
            g.unit.insert(g.unit.begin() + static_cast<std::ptrdiff_t>(at + n), slice.begin(), slice.end());
            break;
        }
        case 8: {  // move the unit's first or last tokens into the head or tail
            if (g.unit.size() < 2) break;
            // n stays below the unit's size, so at least one token remains: with 3 tokens n is 1
            // or 2.
            const std::size_t n = 1 + below(std::min<std::size_t>(g.unit.size() - 1, 4));
            if (chance(0.5)) {
                g.head.insert(g.head.end(), g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(n));
                g.unit.erase(g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(n));
            } else {
                g.tail.insert(g.tail.begin(), g.unit.end() - static_cast<std::ptrdiff_t>(n), g.unit.end());
                g.unit.erase(g.unit.end() - static_cast<std::ptrdiff_t>(n), g.unit.end());
            }
            break;
        }
        case 9: {  // rotate the unit
            if (g.unit.size() < 2) break;
            // The shift runs from 1 to size - 1, so the rotation always moves the tokens.
            std::rotate(g.unit.begin(), g.unit.begin() + static_cast<std::ptrdiff_t>(1 + below(g.unit.size() - 1)),
                        g.unit.end());
            break;
        }
        case 10: {  // a fill, or none
            if (!g.fill.empty() && chance(0.4)) {
                g.fill.clear();
                g.end.clear();
            } else {
                g.fill = chance(0.3) && !other.fill.empty() ? other.fill : tokens_of(pick(kFills));
                g.end = tokens_of(pick(kEnds));
            }
            break;
        }
        case 11: {  // a tail that closes some of what a unit leaves open
            std::ptrdiff_t open = 0;
            // Net open braces; with open = 3, closes is 1 + below(4), from 1 to 4, and a balanced
            // unit still gets 1 or 2.
            for (const std::string& t : g.unit) open += t == "{" ? 1 : t == "}" ? -1 : 0;
            const std::size_t closes = 1 + below(static_cast<std::size_t>(std::max<std::ptrdiff_t>(open, 1)) + 1);
            g.tail.clear();
            if (chance(0.6)) {
                g.tail = tokens_of(pick(kItems));
                g.tail.push_back(pick(kSeparators));
            }
            for (std::size_t i = 0; i < closes; ++i) {
                g.tail.emplace_back("}");
                if (chance(0.5)) g.tail.push_back(pick(kSeparators));
            }
            break;
        }
        // Case 12: the whole unit is replaced, or a slice of up to six of the other's tokens is
        // inserted at a random place.
        default: {  // the other genome's unit, or a slice of it inserted
            if (chance(0.3)) {
                g.unit = other.unit;
            } else if (!other.unit.empty()) {
                const std::size_t at = below(other.unit.size());
                const std::size_t n = std::min(other.unit.size() - at, 1 + below(6));
                g.unit.insert(g.unit.begin() + static_cast<std::ptrdiff_t>(below(g.unit.size() + 1)),
                              other.unit.begin() + static_cast<std::ptrdiff_t>(at),
                              other.unit.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        }
    }
}

void Breeder::repair(Genome& g) {
    // A unit whose tokens join to nothing is redrawn before trimming.
    if (joined(g.unit).empty()) g.unit = any_piece();
    // The token cap goes first, then tokens are dropped from the back until the joined bytes fit.
    auto trim = [](Tokens& t, std::size_t tokens, std::size_t bytes) {
        if (t.size() > tokens) t.resize(tokens);
        while (!t.empty() && joined(t).size() > bytes) t.pop_back();
    };
    trim(g.unit, 48, 256);
    // Trimming can leave the unit empty when its first token alone exceeds 256 bytes.
    if (g.unit.empty()) g.unit = {"{"};
    trim(g.head, 32, 160);
    trim(g.tail, 32, 160);
    trim(g.fill, 4, 16);
    trim(g.end, 8, 32);
    // Keeps fill and end together: a fill that joins to nothing drops its end as well.
    if (joined(g.fill).empty()) {
        g.fill.clear();
        g.end.clear();
    }
}

}  // namespace growth_search
