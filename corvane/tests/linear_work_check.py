#!/usr/bin/env python3
"""Checks the linear bound on every hostile shape of bench/hostile.py (the
shared families of corvane/tests/work/counted.hpp among them), judged by
growth.

Writes each shape at sizes each four times the one before to a
temporary directory and runs the work probe given as the argument (a
counting build of the parsers, see corvane/work.hpp) on them. For every
parser and shape: counted steps a byte may not grow more than GROWTH times
from each of the last three sizes to the next (a parse that reads a stretch again for every
unit grows about fourfold each time; an object whose values outgrow their
allowance is read again, in other modes, which raises its steps a byte
once, at the size where it happens); the steps stay within
kBound * n + kBoundConstant; no reading takes more than kReadingSteps of its
own; the element readings at one (chain kind, position) stay at one of each
mode (the probe aborts on a broken premise before that); and, at the largest
size, the memory a parse adds at its peak stays within 4 times the text
(plus the allowance of the values an object may hold, and a page of each
memo structure) where it reads no object: an object read holds what it
returns.

With --quick (the sanitizer build, several times slower) it reads smaller
sizes; with --no-memo it passes that option to the probe, to show that the
check then fails.

usage: linear_work_check.py PROBE [--quick] [--no-memo]
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SIZES = (4 << 10, 16 << 10, 64 << 10, 256 << 10)
QUICK_SIZES = (2 << 10, 8 << 10, 32 << 10)
GROWTH = 1.25
MEMORY = 4.0
MEMORY_SLACK = 192 << 10  # the values' allowance and the first pages
BATCH = 400  # texts a run of the probe: the command line stays short


def hostile_module():
    sys.path.insert(0, str(ROOT / "bench"))
    try:
        import hostile
    finally:
        sys.path.pop(0)
    return hostile


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    probe = args[0]
    quick = "--quick" in sys.argv
    options = ["--no-memo"] if "--no-memo" in sys.argv else []
    sizes = QUICK_SIZES if quick else SIZES
    hostile = hostile_module()
    bound, constant, reading = hostile.bounds(probe)
    failures, checked, worst, steepest = [], 0, (0.0, ""), (0.0, "")
    catalogue = hostile.shapes(probe=probe)
    cases = [(shape, size) for shape in catalogue for size in sizes]
    figures = {}
    for start in range(0, len(cases), BATCH):
        batch = cases[start:start + BATCH]
        results = hostile.probe(probe, [shape.text(size) for shape, size in batch], options)
        for (shape, size), (n, by_parser) in zip(batch, results):
            for parser, f in by_parser.items():
                checked += 1
                where = f"{parser} on {shape.name!r} at {n} bytes"
                per_byte = f.steps / (n + 1)
                figures[shape.name, parser, size] = per_byte
                worst = max(worst, (per_byte, where))
                if f.steps > bound * n + constant:
                    failures.append(f"{where}: {per_byte:.0f} steps a byte")
                if f.largest > reading:
                    failures.append(f"{where}: a reading took {f.largest} steps")
                if any(int(count) > 1 for count in f.readings):
                    failures.append(f"{where}: an element read {f.readings} times (quick, logged, failed, exact)")
                if size == sizes[-1] and f.objects == 0 and f.memory > MEMORY * n + MEMORY_SLACK:
                    failures.append(f"{where}: {f.memory / n:.2f}x the text in memory")
    small, middle, big = sizes[-3:]
    for (name, parser, size), per_byte in figures.items():
        if size != big:
            continue
        first = figures[name, parser, middle] / figures[name, parser, small]
        second = per_byte / figures[name, parser, middle]
        growth = min(first, second)
        where = f"{parser} on {name!r} from {small >> 10} to {big >> 10} KB"
        steepest = max(steepest, (growth, where))
        if growth > GROWTH:
            failures.append(f"{where}: steps a byte grew {first:.2f} then {second:.2f} times")
    for f in failures[:20]:
        print(f)
    print(f"{len(catalogue)} shapes at {', '.join(f'{s >> 10} KB' for s in sizes)}: {checked} parses checked, "
          f"{len(failures)} beyond the bounds; most steps a byte: {worst[0]:.2f} ({worst[1]}), bound {bound}; "
          f"largest growth {steepest[0]:.2f} ({steepest[1]}), at most {GROWTH}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
