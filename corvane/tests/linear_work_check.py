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
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SIZES = (4 << 10, 16 << 10, 64 << 10, 256 << 10)
MEMORY = 4.0
MEMORY_SLACK = 192 << 10  # the values' allowance and the first pages


def shapes():
    sys.path.insert(0, str(ROOT / "bench"))
    try:
        import hostile
    finally:
        sys.path.pop(0)
    return hostile.shapes()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        sys.exit(__doc__)
    probe = args[0]
    quick = "--quick" in sys.argv
    extra = ["--no-memo"] if "--no-memo" in sys.argv else []
    sizes = SIZES[:2] if quick else SIZES
    bounds = dict(re.findall(r"(\w+)=(\d+)", subprocess.run([probe, "--bounds"], capture_output=True, text=True,
                                                             check=True).stdout))
    bound, reading = int(bounds["bound"]), int(bounds["reading"])
    failures, checked, worst = [], 0, (0.0, "")
    catalogue = shapes()
    with tempfile.TemporaryDirectory() as tmp:
        files, names = [], {}
        for i, shape in enumerate(catalogue):
            for size in sizes:
                f = pathlib.Path(tmp) / f"{i}-{size}.txt"
                f.write_bytes(shape.text(size).encode())
                files.append(str(f))
                names[str(f)] = (shape.name, size)
        # A few hundred files a run: the command line stays short.
        for start in range(0, len(files), 400):
            out = subprocess.run([probe] + extra + files[start:start + 400], capture_output=True, text=True,
                                 check=True).stdout
            for line in out.splitlines():
                path, rest = line.split(" ", 1)
                name, size = names[path]
                n = int(re.search(r"size=(\d+)", rest).group(1))
                for parser, steps, memory, largest, objects in re.findall(r"(\w+)=(\d+)/(\d+)/(\d+)/(\d+)",
                                                                         rest):
                    checked += 1
                    steps, memory, largest = int(steps), int(memory), int(largest)
                    worst = max(worst, (steps / (n + 1), f"{parser} on {name!r} at {n} bytes"))
                    if steps > bound * (n + 1):
                        failures.append(f"{parser} on {name!r} at {n} bytes: {steps / (n + 1):.0f} steps a byte")
                    if largest > reading:
                        failures.append(f"{parser} on {name!r} at {n} bytes: a reading took {largest} steps")
                    if size == sizes[-1] and objects == "0" and memory > MEMORY * n + MEMORY_SLACK:
                        failures.append(f"{parser} on {name!r} at {n} bytes: {memory / n:.2f}x the text in memory")
    for f in failures[:20]:
        print(f)
    print(f"{len(catalogue)} shapes at {', '.join(f'{s >> 10} KB' for s in sizes)}: {checked} parses checked, "
          f"{len(failures)} beyond the bounds; most steps a byte: {worst[0]:.2f} ({worst[1]}), bound {bound}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
