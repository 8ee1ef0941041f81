#!/usr/bin/env python3
"""LTM(text) throughput from a Python str, and the cost of reading every
attribute of every object once.

Generates the benchmark configuration with gen_config.py (cached under
bench/out/), then prints, for the installed (or PYTHONPATH) vantrel module:
- LTM(text) in MB/s (best of --repeats runs), against the 200 MB/s target and
  against str.splitlines() over the same text as a named baseline;
- the time to read every attribute of every object of the result once, in
  total and per attribute read, against reading as many attributes of plain
  Python objects with __slots__.

    python3 bench/bench_module.py [--size-mb 10] [--seed 1] [--profile records] [--repeats 10]
"""
import time

import vantrel
from shared import arguments, best_time, configuration

TARGET_MB_S = 200.0


CLASSES = {"LTM", "partition", "Virtual", "Profile", "Persistence", "Snat", "Pool", "PoolMember", "MemberFqdn",
           "SnatPool", "DataGroup"}
_names = {}
_is_record = {}


def is_record(cls):
    known = _is_record.get(cls)
    if known is None:
        known = _is_record[cls] = cls.__module__ == "builtins" and cls.__name__ in CLASSES
    return known


def attribute_names(cls):
    names = _names.get(cls)
    if names is None:
        names = _names[cls] = tuple(
            n for n, d in vars(cls).items()
            if type(d).__name__ == "getset_descriptor" and not (cls is vantrel.Pool and n == "partition"))
    return names


def read_everything(ltm):
    """Reads every attribute of every object once (nested records and list
    elements included); returns how many reads."""
    reads = 0
    pending = [ltm]
    while pending:
        obj = pending.pop()
        for name in attribute_names(type(obj)):
            value = getattr(obj, name)
            reads += 1
            if type(value) is list:
                if value and is_record(type(value[0])):
                    pending.extend(value)
            elif is_record(type(value)):
                pending.append(value)
    return reads


class Plain:
    __slots__ = ("a", "b", "c", "d")

    def __init__(self):
        self.a, self.b, self.c, self.d = "x", 1, None, ["y"]


def plain_reads(n):
    objs = [Plain() for _ in range(n // 4 + 1)]
    start = time.perf_counter()
    for o in objs:
        o.a, o.b, o.c, o.d
    return time.perf_counter() - start


def main():
    args = arguments(__doc__, repeats=10)
    config = configuration(args.size_mb, args.seed, args.profile)
    text = config.read_text(encoding="utf-8")
    mb = len(text.encode("utf-8")) / 1e6

    ltm = vantrel.LTM(text)
    parse = best_time(lambda: vantrel.LTM(text), args.repeats)
    lines = best_time(lambda: text.splitlines(), args.repeats)
    print(f"module:        {vantrel.__file__}")
    print(f"configuration: {config.name}, {mb:.2f} MB, {text.count(chr(10))} lines")
    print(f"read:          {ltm}")
    print(f"LTM(text):     {mb / parse:8.1f} MB/s  ({parse * 1e3:.1f} ms, best of {args.repeats})")
    print(f"  target       {TARGET_MB_S:8.1f} MB/s  ratio {mb / parse / TARGET_MB_S:.2f}")
    print(f"  baseline     {mb / lines:8.1f} MB/s  str.splitlines(), ratio {lines / parse:.2f}")

    reads = read_everything(ltm)
    walk = best_time(lambda: read_everything(ltm), max(1, args.repeats // 2))
    plain = min(plain_reads(reads) for _ in range(3))
    print(f"every attribute of every object once: {walk * 1e3:.1f} ms for {reads} reads "
          f"({walk / reads * 1e9:.0f} ns per read, best of {max(1, args.repeats // 2)})")
    print(f"  baseline     {plain / reads * 1e9:.0f} ns per read of a __slots__ attribute, "
          f"ratio {walk / plain:.1f}")


if __name__ == "__main__":
    main()
