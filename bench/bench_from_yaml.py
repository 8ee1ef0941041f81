#!/usr/bin/env python3
"""LTM.from_yaml throughput against PyYAML's C loader.

Generates the benchmark configuration with gen_config.py (cached under
bench/out/), reads it with LTM, writes it as YAML with to_yaml, then times
LTM.from_yaml of that text against yaml.load(text, Loader=yaml.CSafeLoader)
in the same run and prints both times and the ratio (target: at least 5x).

    python3 bench/bench_from_yaml.py [--size-mb 10] [--seed 1] [--repeats 3]
"""
import argparse
import pathlib
import subprocess
import sys
import time

import yaml

import vantrel

HERE = pathlib.Path(__file__).resolve().parent
TARGET = 5.0


def config_text(size_mb, seed):
    out = HERE / "out"
    out.mkdir(exist_ok=True)
    config = out / f"config-{size_mb:g}mb-seed{seed}.txt"
    if not config.exists():
        subprocess.run([sys.executable, str(HERE / "gen_config.py"), "--size-mb", str(size_mb),
                        "--seed", str(seed), "-o", str(config)], check=True)
    return config.read_text()


def best_of(repeats, fn):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    if not hasattr(yaml, "CSafeLoader"):
        sys.exit("PyYAML was built without libyaml: yaml.CSafeLoader is missing")

    text = vantrel.LTM(config_text(args.size_mb, args.seed)).to_yaml()
    mb = len(text.encode()) / 1e6
    ours = best_of(args.repeats, lambda: vantrel.LTM.from_yaml(text))
    theirs = best_of(args.repeats, lambda: yaml.load(text, Loader=yaml.CSafeLoader))
    ratio = theirs / ours
    print(f"YAML text: {mb:.1f} MB")
    print(f"vantrel LTM.from_yaml:                 {ours:8.3f} s  {mb / ours:8.1f} MB/s")
    print(f"yaml.load(Loader=yaml.CSafeLoader):    {theirs:8.3f} s  {mb / theirs:8.1f} MB/s")
    print(f"ratio: {ratio:.1f}x (target {TARGET:g}x) {'ok' if ratio >= TARGET else 'BELOW TARGET'}")
    return 0 if ratio >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
