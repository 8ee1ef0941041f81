#!/usr/bin/env python3
"""LTM.from_yaml throughput against PyYAML's C loader.

Generates the benchmark configuration with gen_config.py (cached under
bench/out/), reads it with LTM, writes it as YAML with to_yaml, then times
LTM.from_yaml of that text against yaml.load(text, Loader=yaml.CSafeLoader)
in the same run and prints both times and the ratio (target: at least 5x).

    python3 bench/bench_from_yaml.py [--size-mb 10] [--seed 1] [--repeats 3]
"""
import sys

import yaml

import vantrel
from shared import arguments, best_time, configuration

TARGET = 5.0


def main():
    args = arguments(__doc__, repeats=3)
    if not hasattr(yaml, "CSafeLoader"):
        sys.exit("PyYAML was built without libyaml: yaml.CSafeLoader is missing")

    config = configuration(args.size_mb, args.seed)
    text = vantrel.LTM(config.read_text(encoding="utf-8")).to_yaml()
    mb = len(text.encode()) / 1e6
    ours = best_time(lambda: vantrel.LTM.from_yaml(text), args.repeats)
    theirs = best_time(lambda: yaml.load(text, Loader=yaml.CSafeLoader), args.repeats)
    ratio = theirs / ours
    print(f"YAML text: {mb:.1f} MB")
    print(f"vantrel LTM.from_yaml:                 {ours:8.3f} s  {mb / ours:8.1f} MB/s")
    print(f"yaml.load(Loader=yaml.CSafeLoader):    {theirs:8.3f} s  {mb / theirs:8.1f} MB/s")
    print(f"ratio: {ratio:.1f}x (target {TARGET:g}x) {'ok' if ratio >= TARGET else 'BELOW TARGET'}")
    return 0 if ratio >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
