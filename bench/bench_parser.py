#!/usr/bin/env python3
"""Whole-configuration parser throughput (MB/s on one core).

Generates the benchmark configuration with gen_config.py (cached under
bench/out/; --profile records or real) and runs the C++ benchmark program built by CMake, which prints
MB/s for corvane::LTM::parse, a plain line-scan baseline and the ratio to the
300 MB/s target.

    python3 bench/bench_parser.py [--size-mb 10] [--seed 1] [--profile records] [--repeats 10] [--bench PATH]
"""
import argparse
import pathlib
import subprocess
import sys

import shared

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--profile", choices=shared.PROFILES, default="records")
    parser.add_argument("--repeats", type=int, default=10)
    parser.add_argument("--bench", type=pathlib.Path, default=ROOT / "build" / "corvane" / "corvane_bench",
                        help="the benchmark program (default: build/corvane/corvane_bench)")
    args = parser.parse_args()
    if not args.bench.exists():
        sys.exit(f"{args.bench} not found: build it first (make build, or make bench-parser)")

    config = shared.configuration(args.size_mb, args.seed, args.profile)
    return subprocess.run([str(args.bench), str(config), str(args.repeats)]).returncode


if __name__ == "__main__":
    sys.exit(main())
