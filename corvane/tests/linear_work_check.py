#!/usr/bin/env python3
"""Checks the linear bound on every hostile shape of bench/hostile.py.

Writes each shape at a few sizes to a temporary directory and runs the work
probe given as the argument (a counting build of the parsers, see
corvane/work.hpp) on them: for every parser and text, the steps must stay
within kBound × (n + 1), no reading may take more than kReadingSteps of its
own, and, at the largest size, the memory a parse adds at its peak within 4
times the text (plus the allowance of the values an object may hold, and a
page of each memo structure) where it reads no object: an object read holds
what it returns.

With --quick (the sanitizer build, several times slower) it reads the two
smaller sizes only; with --no-memo it passes that option to the probe, to
show that the check then fails.

usage: linear_work_check.py PROBE [--quick] [--no-memo]
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SIZES = (4 << 10, 16 << 10, 64 << 10, 256 << 10)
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
    sizes = SIZES[:2] if quick else SIZES
    hostile = hostile_module()
    bound, reading = hostile.bounds(probe)
    failures, checked, worst = [], 0, (0.0, "")
    catalogue = hostile.shapes()
    cases = [(shape, size) for shape in catalogue for size in sizes]
    for start in range(0, len(cases), BATCH):
        batch = cases[start:start + BATCH]
        results = hostile.probe(probe, [shape.text(size) for shape, size in batch], options)
        for (shape, size), (n, figures) in zip(batch, results):
            for parser, f in figures.items():
                checked += 1
                where = f"{parser} on {shape.name!r} at {n} bytes"
                worst = max(worst, (f.steps / (n + 1), where))
                if f.steps > bound * (n + 1):
                    failures.append(f"{where}: {f.steps / (n + 1):.0f} steps a byte")
                if f.largest > reading:
                    failures.append(f"{where}: a reading took {f.largest} steps")
                if size == sizes[-1] and f.objects == 0 and f.memory > MEMORY * n + MEMORY_SLACK:
                    failures.append(f"{where}: {f.memory / n:.2f}x the text in memory")
    for f in failures[:20]:
        print(f)
    print(f"{len(catalogue)} shapes at {', '.join(f'{s >> 10} KB' for s in sizes)}: {checked} parses checked, "
          f"{len(failures)} beyond the bounds; most steps a byte: {worst[0]:.2f} ({worst[1]}), bound {bound}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
