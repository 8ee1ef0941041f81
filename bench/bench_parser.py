#!/usr/bin/env python3
"""Whole-configuration parser throughput (MB/s on one core).

Generates the benchmark configuration with gen_config.py (cached under
bench/out/) and runs the C++ benchmark program built by CMake, which prints
MB/s for corvane::LTM::parse, a plain line-scan baseline and the ratio to the
300 MB/s target.

    python3 bench/bench_parser.py [--size-mb 10] [--seed 1] [--repeats 10] [--bench PATH]
"""
import argparse
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=10)
    parser.add_argument("--bench", type=pathlib.Path, default=ROOT / "build" / "corvane" / "corvane_bench",
                        help="the benchmark program (default: build/corvane/corvane_bench)")
    args = parser.parse_args()
    if not args.bench.exists():
        sys.exit(f"{args.bench} not found: build it first (make build, or make bench-parser)")

    out = HERE / "out"
    out.mkdir(exist_ok=True)
    config = out / f"config-{args.size_mb:g}mb-seed{args.seed}.txt"
    if not config.exists():
        subprocess.run([sys.executable, str(HERE / "gen_config.py"), "--size-mb", str(args.size_mb),
                        "--seed", str(args.seed), "-o", str(config)], check=True)
    return subprocess.run([str(args.bench), str(config), str(args.repeats)]).returncode


if __name__ == "__main__":
    sys.exit(main())
