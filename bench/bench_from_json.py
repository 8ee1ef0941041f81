#!/usr/bin/env python3
"""LTM.from_json against json.loads on the same text.

Generates the benchmark configuration with gen_config.py (cached under
bench/out/), reads it with LTM(...), writes its JSON with to_json() and times
LTM.from_json(text) and json.loads(text) on that JSON, best of several runs.
Prints both times, their throughput and the ratio against the baseline
json.loads (target: at least 2).

    python3 bench/bench_from_json.py [--size-mb 10] [--seed 1] [--repeats 7]

Run it with the project's interpreter after `make install` (or put the build
directory holding the module on PYTHONPATH).
"""
import argparse
import json
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
TARGET = 2.0


def best_of(repeats, fn, arg):
    best = float("inf")
    for _ in range(repeats):
        t = time.perf_counter()
        fn(arg)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()

    import vantrel

    out = HERE / "out"
    out.mkdir(exist_ok=True)
    config = out / f"config-{args.size_mb:g}mb-seed{args.seed}.txt"
    if not config.exists():
        subprocess.run([sys.executable, str(HERE / "gen_config.py"), "--size-mb", str(args.size_mb),
                        "--seed", str(args.seed), "-o", str(config)], check=True)
    text = vantrel.LTM(config.read_text()).to_json()
    mb = len(text.encode()) / 1e6

    ours = best_of(args.repeats, vantrel.LTM.from_json, text)
    base = best_of(args.repeats, json.loads, text)
    print(f"LTM JSON of {config.name}: {mb:.1f} MB")
    print(f"LTM.from_json  {ours * 1e3:8.1f} ms  {mb / ours:7.1f} MB/s")
    print(f"json.loads     {base * 1e3:8.1f} ms  {mb / base:7.1f} MB/s  (baseline)")
    ratio = base / ours
    print(f"ratio {ratio:.2f}x (target {TARGET:g}x): {'ok' if ratio >= TARGET else 'BELOW TARGET'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
