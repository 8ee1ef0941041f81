#!/usr/bin/env python3
"""LTM.from_toml against tomllib.loads on the benchmark configuration's TOML.

Generates the configuration with gen_config.py (cached under bench/out/),
reads it with vantrel.LTM, writes its TOML with to_toml(), then times both
readers on that same text (best of --repeats runs each) and prints the ratio
against the 10x target.

    python3 bench/bench_toml_reader.py [--size-mb 10] [--seed 1] [--repeats 5]
"""
import tomllib

import vantrel
from shared import arguments, best_time, configuration

TARGET = 10.0


def main():
    args = arguments(__doc__, repeats=5)
    config = configuration(args.size_mb, args.seed)
    text = vantrel.LTM(config.read_text(encoding="utf-8")).to_toml()

    ours = best_time(lambda: vantrel.LTM.from_toml(text), args.repeats)
    base = best_time(lambda: tomllib.loads(text), args.repeats)
    mb = len(text.encode()) / 1e6
    ratio = base / ours
    print(f"TOML text: {mb:.1f} MB (from a {args.size_mb:g} MB configuration)")
    print(f"LTM.from_toml  {ours * 1e3:9.1f} ms  {mb / ours:8.1f} MB/s")
    print(f"tomllib.loads  {base * 1e3:9.1f} ms  {mb / base:8.1f} MB/s")
    print(f"ratio {ratio:.1f}x (target {TARGET:g}x: {'met' if ratio >= TARGET else 'NOT met'})")


if __name__ == "__main__":
    main()
