#!/usr/bin/env python3
"""Keys the input chooses, through the readers: the time from_toml takes for
a table of n keys and from_yaml for n anchors, at n and 4n, for keys that
the GNU C++ library's string hash (a fixed seed) maps to one value, against
ordinary keys of the same length. An index on that hash scans every earlier
key on each insert: its time grows 16 times for 4 times the keys. The
readers' indexes hash under a seed drawn per process, so the colliding keys
grow as the ordinary ones do.

    python3 bench/reader_keys.py [--keys 2000] [--cpu N] [--check]

With --check the script fails when the colliding keys' time grows more than
twice as much as the ordinary keys'. The keys are made once (about a minute
at the default) and kept under bench/out/.
"""
import argparse
import math
import os
import pathlib
import sys

import vantrel

import shared

M64 = (1 << 64) - 1
MUL = 0xC6A4A7935BD1E995
INVERSE = pow(MUL, -1, 1 << 64)
SEED = 0xC70F6907
KEY_BYTES = 32
# Bytes a key holds: those of a YAML anchor, which are bare TOML keys too.
ALLOWED = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"

OUT = pathlib.Path(__file__).resolve().parent / "out"


def shift(v):
    return v ^ (v >> 47)


def halves(count, state, target):
    """`count` 16-byte pieces that take the hash's state from `state` to
    `target`: the first word free, the second solved for, kept when its
    bytes are allowed (one in 65,536)."""
    ok = bytearray(256)
    for b in ALLOWED:
        ok[b] = 1
    pieces, counter = [], 0
    while len(pieces) < count:
        c, first = counter, bytearray(8)
        for i in range(8):
            first[i] = ALLOWED[c & 63]
            c >>= 6
        counter += 1
        word = int.from_bytes(first, "little")
        after = ((state ^ (shift(word * MUL & M64) * MUL & M64)) * MUL) & M64
        # (after ^ mixed(second)) * MUL == target
        mixed = after ^ (target * INVERSE & M64)
        second = (shift(mixed * INVERSE & M64) * INVERSE & M64).to_bytes(8, "little")
        if all(ok[b] for b in second):
            pieces.append(bytes(first) + second)
    return pieces


def colliding_keys(n):
    """n keys of 32 bytes with one hash: every first half takes the state to
    one value, from which every second half takes it to another, so that a
    first halves and b second halves make a * b keys."""
    a = math.isqrt(n - 1) + 1
    start = SEED ^ (KEY_BYTES * MUL & M64)
    middle, end = 0x0123456789ABCDEF, 0x0FEDCBA987654321
    firsts, seconds = halves(a, start, middle), halves(a, middle, end)
    return [f + s for f in firsts for s in seconds][:n]


def ordinary_keys(n):
    keys = []
    for i in range(n):
        key, c = bytearray(KEY_BYTES), i * 7919 + 1
        for j in range(KEY_BYTES):
            key[j] = ALLOWED[c & 63]
            c >>= 6
        keys.append(bytes(key))
    return keys


def cached_keys(n):
    path = OUT / f"reader-keys-{n}.bin"
    if path.exists():
        data = path.read_bytes()
        if len(data) == KEY_BYTES * n:
            return [data[i:i + KEY_BYTES] for i in range(0, len(data), KEY_BYTES)]
    keys = colliding_keys(n)
    OUT.mkdir(exist_ok=True)
    path.write_bytes(b"".join(keys))
    return keys


def toml_text(keys):
    return 'name = "a"\n' + "".join(f"{k.decode()} = 0\n" for k in keys)


def yaml_text(keys):
    return "name: a\nx: [" + ", ".join(f"&{k.decode()} a" for k in keys) + "]\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--keys", type=int, default=2000, help="the smaller count of keys (default 2000)")
    ap.add_argument("--cpu", type=int, help="run on this CPU")
    ap.add_argument("--check", action="store_true", help="fail when the colliding keys grow more than twice as much")
    args = ap.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    cases = [("from_toml", toml_text, vantrel.partition.from_toml),
             ("from_yaml", yaml_text, vantrel.partition.from_yaml)]
    sizes = [args.keys, 4 * args.keys]
    print(f"{'reader':10} {'keys':10} " + "".join(f"{n:>8} keys " for n in sizes) + f"{'growth':>8}")
    failed = 0
    for label, make, read in cases:
        kinds = {"ordinary": ordinary_keys, "colliding": cached_keys}
        texts = [make(keys(n)) for keys in kinds.values() for n in sizes]
        # Side by side, each the best of 7 loops of at least 10 ms.
        times = shared.side_by_side(*[(lambda t=t: read(t), 7) for t in texts])
        growth = {}
        for i, kind in enumerate(kinds):
            small, big = times[2 * i], times[2 * i + 1]
            growth[kind] = big / small
            print(f"{label:10} {kind:10} {small * 1e3:10.2f} ms {big * 1e3:10.2f} ms {growth[kind]:7.2f}x")
        if growth["colliding"] > 2 * growth["ordinary"]:
            failed += 1
            print(f"{label}: the colliding keys grow {growth['colliding']:.1f}x, the ordinary {growth['ordinary']:.1f}x")
    print(f"readers whose colliding keys grow more than twice as much: {failed}")
    return 1 if args.check and failed else 0


if __name__ == "__main__":
    sys.exit(main())
