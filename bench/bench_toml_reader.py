#!/usr/bin/env python3
"""LTM.from_toml against tomllib.loads on the benchmark configuration's TOML.

Generates the configuration with gen_config.py (cached under bench/out/),
reads it with vantrel.LTM, writes its TOML with to_toml(), then times both
readers on that same text (best of --repeats runs each) and prints the ratio
against the 10x target.

    python3 bench/bench_toml_reader.py [--size-mb 10] [--seed 1] [--repeats 5]
"""
import argparse
import pathlib
import subprocess
import sys
import time
import tomllib

import vantrel

HERE = pathlib.Path(__file__).resolve().parent
TARGET = 10.0


def best_of(repeats, call):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    out = HERE / "out"
    out.mkdir(exist_ok=True)
    config = out / f"config-{args.size_mb:g}mb-seed{args.seed}.txt"
    if not config.exists():
        subprocess.run([sys.executable, str(HERE / "gen_config.py"), "--size-mb", str(args.size_mb),
                        "--seed", str(args.seed), "-o", str(config)], check=True)
    text = vantrel.LTM(config.read_text()).to_toml()

    ours = best_of(args.repeats, lambda: vantrel.LTM.from_toml(text))
    base = best_of(args.repeats, lambda: tomllib.loads(text))
    mb = len(text.encode()) / 1e6
    ratio = base / ours
    print(f"TOML text: {mb:.1f} MB (from a {args.size_mb:g} MB configuration)")
    print(f"LTM.from_toml  {ours * 1e3:9.1f} ms  {mb / ours:8.1f} MB/s")
    print(f"tomllib.loads  {base * 1e3:9.1f} ms  {mb / base:8.1f} MB/s")
    print(f"ratio {ratio:.1f}x (target {TARGET:g}x: {'met' if ratio >= TARGET else 'NOT met'})")


if __name__ == "__main__":
    main()
