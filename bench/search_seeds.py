#!/usr/bin/env python3
"""Writes the shapes of hostile.py's catalogue as starting genomes for the
growth search (growth_search/): one a line, its head, unit, tail, fill and
the end after the fill separated by tabs, with backslashes, tabs, line feeds
and carriage returns escaped.

    python3 bench/search_seeds.py [--mixes 320] [--seed 17] > FILE
"""
import argparse
import sys

import hostile


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mixes", type=int, default=320, help="random mixes (default 320)")
    ap.add_argument("--seed", type=int, default=17)
    args = ap.parse_args()
    for s in hostile.shapes(args.mixes, args.seed):
        end = "\n" if s.fill else ""  # Shape.text ends a fill with a line end
        sys.stdout.write("\t".join(escaped(x) for x in (s.head, s.unit, s.tail, s.fill, end)) + "\n")


if __name__ == "__main__":
    main()
