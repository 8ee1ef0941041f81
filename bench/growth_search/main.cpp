// A breeding search for texts on which some parser's counted work grows faster
// than the text: a catalogue of shapes proves only its shapes, so this one
// breeds new ones, steered by the growth of the steps.
//
// A genome is a head, a unit and a tail, and optionally a fill with its end,
// each a list of the grammar's tokens (keywords of every block kind, braces,
// quotes, white space of every sort, digits, words). Its text at a size is
// head + unit × k + tail (+ fill × j + end), as counted::Family builds it.
// For each parser of counted.hpp, its fitness is how the parser's counted
// steps a byte grow from the search size s to 4s (and on, while they grow);
// steps are exact, so nothing is timed and every parse runs in this process.
// Each parser keeps two elites: the genomes whose steps a byte grow most, and
// those it works hardest on. Children come from mutating and splicing them
// and the seeds.
//
// A genome whose steps a byte grow by the margin from each size to the next,
// from s up to 1024s or to a size whose parse would take too long, is a
// lead. Its tokens are pared down to those that keep it growing; a lead that
// holds the keywords and the fill of one already found for the parser
// counts as that one found again. Each new lead is read at the recheck sizes
// (1, 4 and 16 MB) in a child process with a time limit, one child at a time
// beside the search; a child that runs out of time counts as growth
// confirmed. The program prints every lead that survives, writes them to
// --out, and exits 1 when one does.
//
//     growth_search [--seconds S | --evaluations N] [--seed N] [--seeds FILE]
//                   [--without-family NAME]... [--size BYTES] [--margin M]
//                   [--recheck-mb 1,4,16] [--recheck-seconds S] [--out FILE]
//     growth_search --measure FILE [--size BYTES]
//
// --seeds reads more starting genomes, one a line: head, unit, tail, fill
// and end separated by tabs, with \\, \t, \n and \r escaped
// (bench/search_seeds.py writes hostile.py's catalogue so). The families of
// counted.hpp are seeds too, but those named by --without-family. --measure
// prints the steps a byte of every parser on each genome of a file of that
// form, at s, 4s, ... 1024s.
//
// This file reads the options and the seeds; the rest is in vocabulary.hpp
// (the tokens mutations insert), genome.hpp (genomes and their breeding),
// curve.hpp (counted steps and their growth), rechecks.hpp (leads read
// again in a child process) and search.hpp (the search loop).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/work.hpp"
#include "counted.hpp"
#include "curve.hpp"
#include "genome.hpp"
#include "search.hpp"
#include "vocabulary.hpp"

namespace growth_search {
namespace {

std::string unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

std::vector<Genome> read_seeds(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<Genome> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(unescaped(std::string_view(line).substr(from, tab - from)));
        fields.push_back(unescaped(std::string_view(line).substr(from)));
        if (fields.size() != 5 || fields[1].empty()) continue;
        out.push_back(Genome{tokens_of(fields[0]), tokens_of(fields[1]), tokens_of(fields[2]), tokens_of(fields[3]),
                             tokens_of(fields[4])});
    }
    return out;
}

std::vector<std::size_t> sizes_in_mb(const char* list) {
    std::vector<std::size_t> out;
    for (const char* p = list; *p != '\0';) {
        char* end = nullptr;
        out.push_back(static_cast<std::size_t>(std::strtod(p, &end) * 1e6));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p != '\0') break;
    }
    return out;
}

}  // namespace
}  // namespace growth_search

int main(int argc, char** argv) {
    using namespace growth_search;
    if (!corvane::work::kCounted) {
        std::fprintf(stderr, "growth_search needs the counting build of the parsers\n");
        return 2;
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return 2;
        }
        ++i;
        if (a == "--seconds") {
            o.seconds = std::strtod(v, nullptr);
        } else if (a == "--evaluations") {
            o.evaluations = std::strtoull(v, nullptr, 10);
        } else if (a == "--seed") {
            o.seed = std::strtoull(v, nullptr, 10);
        } else if (a == "--seeds") {
            o.seeds_file = v;
        } else if (a == "--without-family") {
            o.without.emplace_back(v);
        } else if (a == "--size") {
            o.size = std::strtoull(v, nullptr, 10);
        } else if (a == "--margin") {
            o.margin = std::strtod(v, nullptr);
        } else if (a == "--recheck-mb") {
            o.recheck_sizes = sizes_in_mb(v);
        } else if (a == "--recheck-seconds") {
            o.recheck_seconds = std::strtod(v, nullptr);
        } else if (a == "--measure") {
            o.measure_file = v;
        } else if (a == "--out") {
            o.out = v;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    if (!o.measure_file.empty()) {
        for (const Genome& g : read_seeds(o.measure_file)) {
            std::printf("%s %s %s %s %s\n", quoted(joined(g.head)).c_str(), quoted(joined(g.unit)).c_str(),
                        quoted(joined(g.tail)).c_str(), quoted(joined(g.fill)).c_str(), quoted(joined(g.end)).c_str());
            for (const counted::Parser& p : parsers()) {
                Curve c = curve_of(p, g.family(), o.size);
                extend(p, g.family(), o.size, 0, c);
                std::printf("  %-12s", p.name);
                for (double v : c.at) std::printf(" %10.2f", v);
                std::printf("\n");
            }
        }
        return 0;
    }
    for (const std::string& name : o.without) {
        const auto& all = counted::families();
        if (std::none_of(all.begin(), all.end(), [&](const counted::Family& f) { return name == f.name; })) {
            std::fprintf(stderr, "no family of counted.hpp is named \"%s\"\n", name.c_str());
            return 2;
        }
    }
    std::vector<Genome> seeds;
    for (const counted::Family& f : counted::families()) {
        if (std::find(o.without.begin(), o.without.end(), f.name) != o.without.end()) continue;
        seeds.push_back(Genome{tokens_of(f.head), tokens_of(f.unit), tokens_of(f.tail), tokens_of(f.fill),
                               f.fill.empty() ? Tokens{} : tokens_of(f.end)});
    }
    if (!o.seeds_file.empty()) {
        std::vector<Genome> more = read_seeds(o.seeds_file);
        seeds.insert(seeds.end(), more.begin(), more.end());
    }
    char budget[64];
    if (o.evaluations != 0) {
        std::snprintf(budget, sizeof budget, "%llu children", static_cast<unsigned long long>(o.evaluations));
    } else {
        std::snprintf(budget, sizeof budget, "%g s", o.seconds);
    }
    std::printf("growth_search: seed %llu, %s, size %zu and 4x, margin %.2fx, %zu seeds\n",
                static_cast<unsigned long long>(o.seed), budget, o.size, o.margin, seeds.size());
    return search(o, std::move(seeds));
}
