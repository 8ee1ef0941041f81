#!/usr/bin/env python3
"""Hostile shapes: LTM(text) on texts built to make a parser read the same
stretch of text again and again, to show that its time grows linearly.

Each shape is a short unit of configuration text repeated up to a size (and,
for most, a closing brace at the end): unclosed headers of every block kind
with each line ending, headers with other lines and blocks between them,
inner blocks left open inside each kind (on the header's line or the next), deep stacks of open blocks, and
random mixes of the grammar's keywords, braces, quotes and separators drawn
with a fixed seed. Every shape is timed at 64 KB and at four times that in the
same run (best of several calls); "growth" is the second time over the first
(4x is linear, 16x quadratic). Then each shape is read once at 4 MB, for its
throughput.

    python3 bench/hostile.py [--mixes 320] [--seed 17] [--small-kb 64] [--big-mb 4]
                             [--skip-big] [--all] [--limit SECONDS]

Targets: growth at most 5x for every shape, and at least 20 MB/s at 4 MB.
"""
import argparse
import gc
import random
import sys
import time

GROWTH_TARGET = 5.0
MBPS_TARGET = 20.0

HEADERS = {
    "virtual": "ltm virtual a {",
    "pool": "ltm pool a {",
    "snatpool": "ltm snatpool a {",
    "data-group": "ltm data-group internal a {",
    "partition": "auth partition a {",
}
EOLS = {"lf": "\n", "crlf": "\r\n", "cr": "\r"}
# Blocks opened inside a kind and left open: each is read by some part of
# that kind's grammar (or by the pieces that skip what it does not know).
INNER = {
    "virtual": ["profiles {", "p {", "policies {", "persist {", "persist p {", "source-address-translation {",
                "vlans {", "rules {", "security-log-profiles {", "x {", "{", "x y {"],
    "pool": ["members {", "m {", "fqdn {", "x {", "{"],
    "snatpool": ["members {", "{"],
    "data-group": ["records {", "k {", '"k" {'],
    "partition": ["x {", "{"],
}
# Lines and blocks that stand between repeated headers.
BETWEEN = [" ltm pool p {", " x y", " x {", " vlans { a b }", ' description "d"', "ltm node n {", " }",
           " {", ' "q', " members { m { address 1"]
# What random mixes are drawn from.
KEYWORDS = ["ltm virtual", "ltm pool", "ltm snatpool", "ltm data-group internal", "auth partition", "ltm",
            "members", "profiles", "policies", "persist", "records", "data", "type", "description", "vlans",
            "vlans-enabled", "rules", "fqdn", "context", "default", "source-address-translation",
            "security-log-profiles", "disabled", "ratio", "address", "monitor", "partition",
            "default-route-domain", "destination", "pool", "name", "autopopulate", "x", "/Common/a", "1"]
PUNCTUATION = ["{", "}", "{", "}", '"', '""', "{}", "}{"]
SEPARATORS = [" ", " ", "\t", "\n", "\n", "\r\n", "\r", "  ", "\n    ", ""]


def random_unit(rng):
    parts = []
    for _ in range(rng.randint(2, 24)):
        parts.append(rng.choice(KEYWORDS) if rng.random() < 0.6 else rng.choice(PUNCTUATION))
        parts.append(rng.choice(SEPARATORS))
    return "".join(parts)


def shapes(mixes=320, seed=17):
    """(name, unit, tail) for every shape: the text is the unit repeated, then
    the tail."""
    out = []
    for kind, header in HEADERS.items():
        for eol_name, eol in EOLS.items():
            out.append((f"{kind} headers/{eol_name}", header + eol, "}" + eol))
            for inner in INNER[kind]:
                out.append((f"{kind} + {inner}/{eol_name}", header + eol + " " + inner + eol, "}" + eol))
                # The inner block opened on the header's own line.
                out.append((f"{kind} {inner}/{eol_name}", header + " " + inner + eol, "}" + eol))
            for between in BETWEEN:
                out.append((f"{kind} | {between.strip()}/{eol_name}", header + eol + between + eol, "}" + eol))
        out.append((f"{kind} + all kinds", "".join(h + "\n" for h in HEADERS.values()) + header + " x {\n",
                    "}\n"))
        for inner in INNER[kind]:
            # One header, then the inner block opened again and again.
            out.append((f"{kind} then {inner} * n", f"{header}\n" + f" {inner}\n" * 8, "}\n"))
    for text in ["{\n", "}\n", "{ ", "x {\n", '"\n', '" {\n', "{}\n", "x\ty {\n"]:
        out.append((f"only {text!r}", text, ""))
    rng = random.Random(seed)
    for i in range(mixes):
        out.append((f"mix {i}", random_unit(rng), rng.choice(["", "}\n", "}"])))
    return out


def text_of(unit, tail, size):
    return unit * max(1, (size - len(tail)) // len(unit)) + tail


def timed(parse, text, repeats=None, budget=0.03):
    """The best time of several calls: `repeats`, or as many as fit in about
    `budget` seconds (at least 3, at most 200), so that fast shapes are timed
    over enough calls for their best to mean something."""
    best = float("inf")
    calls = 0
    spent = 0.0
    while calls < (repeats or 200):
        gc.collect()
        gc.disable()
        try:
            start = time.perf_counter()
            parse(text)
            elapsed = time.perf_counter() - start
        finally:
            gc.enable()
        best = min(best, elapsed)
        calls += 1
        spent += elapsed
        if repeats is None and calls >= 3 and spent >= budget:
            break
    return best


def growth(parse, unit, tail, small, tries=5):
    """The times at `small` bytes and at four times that, and their ratio. A
    ratio above the target is measured again (up to `tries` times in all),
    each size keeping its best time: a busy machine slows a reading now and
    then, a parser that reads a stretch again is slow every time."""
    small_text, big_text = text_of(unit, tail, small), text_of(unit, tail, 4 * small)
    t1 = t4 = float("inf")
    for _ in range(tries):
        t1 = min(t1, timed(parse, small_text))
        t4 = min(t4, timed(parse, big_text))
        if t4 / t1 <= GROWTH_TARGET:
            break
    return t1, t4, t4 / t1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mixes", type=int, default=320, help="random mixes (default 320)")
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--small-kb", type=int, default=64)
    ap.add_argument("--big-mb", type=float, default=4.0)
    ap.add_argument("--skip-big", action="store_true", help="no reading at the big size")
    ap.add_argument("--limit", type=float, default=20.0,
                    help="skip the big size for a shape whose 4x time exceeds this many seconds")
    ap.add_argument("--all", action="store_true", help="print every shape, not only the worst")
    args = ap.parse_args()

    import vantrel
    parse = vantrel.LTM
    small = args.small_kb * 1024
    big = int(args.big_mb * 1_000_000)
    rows = []
    for name, unit, tail in shapes(args.mixes, args.seed):
        t1, t4, g = growth(parse, unit, tail, small)
        mbps = None
        if not args.skip_big and t4 * big / (4 * small) < args.limit:
            text = text_of(unit, tail, big)
            mbps = len(text) / 1e6 / timed(parse, text, 1)
        rows.append((name, t1, t4, g, mbps))

    def show(title, selected):
        print(title)
        print(f"  {'shape':44} {f'{args.small_kb} KB':>9} {'4x':>9} {'growth':>7} {'MB/s at big':>12}")
        for name, t1, t4, g, mbps in selected:
            speed = f"{mbps:12.1f}" if mbps is not None else f"{'skipped':>12}"
            print(f"  {name[:44]:44} {t1 * 1e3:7.2f}ms {t4 * 1e3:7.2f}ms {g:6.2f}x {speed}")

    print(f"{len(rows)} shapes, {args.small_kb} KB and {4 * args.small_kb} KB; big size {args.big_mb:g} MB")
    if args.all:
        show("every shape", rows)
    show("largest growth", sorted(rows, key=lambda r: -r[3])[:10])
    measured = [r for r in rows if r[4] is not None]
    if measured:
        show("slowest at the big size", sorted(measured, key=lambda r: r[4])[:10])
    worst = max(rows, key=lambda r: r[3])
    ok = worst[3] <= GROWTH_TARGET
    print(f"worst growth: {worst[3]:.2f}x ({worst[0]!r}), target <= {GROWTH_TARGET:g}x: {'ok' if ok else 'ABOVE'}")
    if measured:
        slowest = min(measured, key=lambda r: r[4])
        fast = slowest[4] >= MBPS_TARGET and len(measured) == len(rows)
        print(f"slowest at {args.big_mb:g} MB: {slowest[4]:.1f} MB/s ({slowest[0]!r}), target >= {MBPS_TARGET:g} MB/s"
              f"{'' if len(measured) == len(rows) else f' ({len(rows) - len(measured)} shapes skipped)'}: "
              f"{'ok' if fast else 'BELOW'}")
        ok = ok and fast
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
