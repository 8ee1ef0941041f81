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
import json
import sys

from shared import arguments, best_time, configuration

TARGET = 2.0


def main():
    args = arguments(__doc__, repeats=7)

    import vantrel

    config = configuration(args.size_mb, args.seed)
    text = vantrel.LTM(config.read_text(encoding="utf-8")).to_json()
    mb = len(text.encode()) / 1e6

    ours = best_time(lambda: vantrel.LTM.from_json(text), args.repeats)
    base = best_time(lambda: json.loads(text), args.repeats)
    print(f"LTM JSON of {config.name}: {mb:.1f} MB")
    print(f"LTM.from_json  {ours * 1e3:8.1f} ms  {mb / ours:7.1f} MB/s")
    print(f"json.loads     {base * 1e3:8.1f} ms  {mb / base:7.1f} MB/s  (baseline)")
    ratio = base / ours
    print(f"ratio {ratio:.2f}x (target {TARGET:g}x): {'ok' if ratio >= TARGET else 'BELOW TARGET'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
