#!/usr/bin/env python3
"""Hostile shapes: the parsers on texts built to make a parser read the same
stretch of text again and again, to show that their work grows linearly.

Each shape is a short unit repeated up to a size, after a head and before a
tail (most shapes: a closing brace):

- unclosed headers of every block kind with each line ending, headers with
  other lines and blocks between them, inner blocks left open inside each
  kind (on the header's line or the next), deep stacks of open blocks;
- long lines: every unit of the catalogue repeated on one line, with a
  blank, a tab or nothing between, at the top level, inside each object's
  body and inside inner blocks;
- the texts that took time in the square of their length before: numbers
  and contexts of many elements on one line, many items in one word, and a
  failing element reached again and again;
- random mixes of the grammar's keywords, braces, quotes and separators
  drawn with a fixed seed.

Each shape is read by LTM(text) and, when its text begins with an object's
header, by that object's constructor (Virtual(text), Pool(text),
SnatPool(text), partition(text); data groups have none). For each, the
report gives:

- the time of one call at a size where one call takes at least 10 ms (or
  2 MB), and at four times that size, each the best of five loops of at
  least 10 ms (as many calls as that takes; bench/run.py times the same
  way), the two sizes taking their loops in turn, and their ratio: 4x is
  linear, 16x quadratic. A shape that makes hundreds of thousands of
  objects grows faster than its parse on most machines, as the objects
  outgrow the caches;
- the parser's counted steps per byte at the big size (4 MB), and how they
  grow from 1 MB to 4 MB: exactly what the parser does, the same on every
  machine (from build/corvane/work_probe, which `make build` builds; see
  corvane/work.hpp);
- MB/s at the big size (timed the same way), and the memory the call
  adds to the process at its peak beyond what it leaves with its result, or
  its exception, held (so less its error message), as a multiple of the
  text: measured in a fork of an interpreter that has read nothing large,
  as bench/call_memory.py measures in a fresh one.

    python3 bench/hostile.py [--mixes 320] [--seed 17] [--big-mb 4] [--quick]
                             [--probe PATH] [--all] [--check] [--count]

It tells how far it has got on stderr (the report, on stdout, comes at the
end): a status line on a terminal, elsewhere a line every 30 s. --count
prints the counts of shapes and readings alone, measuring nothing.

Targets: counted steps growing at most 5 times from 1 MB to 4 MB and at most
work::kBound a byte, and the memory a call adds at most 4 times its text
(a target, not a bound: one shape that a search on the memory found holds
more, and has a ceiling of its own, OWN_MEMORY_TARGETS): the same from run
to run, so --check fails when a reading misses one. At
least 20 MB/s at 4 MB, a time that varies with the machine and its load, is
marked but not judged; the growth of the time is reported beside. The times
are lower on a busy machine: pin it to an idle core (BENCH_CPU with `make
bench`).
"""
import argparse
import collections
import json
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import time

import shared

GROWTH_TARGET = 5.0
MBPS_TARGET = 20.0
MEMORY_TARGET = 4.0
# Shapes that hold more than MEMORY_TARGET, each with a ceiling of its own
# above what it measures, so that one that grows worse still fails: no bound
# is derived for the chain memo's memory, and these are the worst that
# searches on the memory found (bench/README.md).
OWN_MEMORY_TARGETS = {"open inner blocks in profile entries, left open": 5.0}
MIN_SECONDS = 0.010  # the time of one call at the smaller size of a growth
LOOPS = 5  # loops of at least shared.LOOP_SECONDS each time is the best of
PROGRESS_SECONDS = 30.0  # between two lines of progress on what is not a terminal
# The largest smaller size of a growth. Somewhere from 8 to 16 MB on (where
# depends on what the process freed before), what a parse allocates no
# longer fits the memory the allocator keeps between calls, and each call
# pays fresh pages: still linear, but up to half as fast per byte from there
# on, which a growth across that edge reads as twice as steep (a shape read
# at 5 GB/s: 0.74, 1.33 and 5.78 ms at 4, 8 and 16 MB). Loops time the short
# calls below it.
MAX_GROWTH_SIZE = 2_000_000

ROOT = pathlib.Path(__file__).resolve().parents[1]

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

# Long lines: units of the catalogue without their line ends, and the
# separators and places they are repeated in.
LINE_UNITS = (list(HEADERS.values()) + sorted({i for inner in INNER.values() for i in inner}) +
              [b.strip() for b in BETWEEN] +
              ["min-active-members x }", "m { ratio x }", "m { ratio 70000 }", "p { context x }", "x{}y{}", "{}",
               "{ a }", "{ a b c d }", "k { data v }"])
LINE_SEPARATORS = {"blank": " ", "tab": "\t", "none": ""}
# (name, head, the constructor that reads the text): the top level, each
# object's body, and blocks inside them.
PLACES = [
    ("top", "", None),
    ("virtual", "ltm virtual v {\n", "Virtual"),
    ("pool", "ltm pool p {\n", "Pool"),
    ("snatpool", "ltm snatpool s {\n", "SnatPool"),
    ("data-group", "ltm data-group internal d {\n", "DataGroup"),
    ("partition", "auth partition a {\n", "partition"),
    ("virtual profiles", "ltm virtual v {\n profiles {\n", "Virtual"),
    ("virtual vlans", "ltm virtual v {\n vlans {\n", "Virtual"),
    ("virtual skipped", "ltm virtual v {\n x {\n", "Virtual"),
    ("pool members", "ltm pool p {\n members {\n", "Pool"),
    ("pool member", "ltm pool p {\n members {\n m {\n", "Pool"),
    ("data-group records", "ltm data-group internal d {\n records {\n", "DataGroup"),
]
# The constructor that reads a text that begins with each header.
READER_OF_HEADER = {"ltm virtual": "Virtual", "ltm pool": "Pool", "ltm snatpool": "SnatPool",
                    "ltm data-group internal": "DataGroup", "auth partition": "partition"}


class Shape(collections.namedtuple("Shape", "name head unit tail reader fill end")):
    """The text `head + unit * k + tail`, with k as large as the size allows
    (at least 1); with `fill`, the unit takes half the size and `fill * j`
    the other half, after the tail, and `end` follows. `reader` is the
    constructor that reads the text beyond its first line, or None."""

    def text(self, size):
        if self.fill:
            half = size // 2
            k = max(1, (half - len(self.head) - len(self.tail)) // len(self.unit))
            j = max(1, (size - half) // len(self.fill))
            return self.head + self.unit * k + self.tail + self.fill * j + self.end
        k = max(1, (size - len(self.head) - len(self.tail)) // len(self.unit))
        return self.head + self.unit * k + self.tail


def shape(name, unit, tail="", head="", fill="", end="\n"):
    text = (head or unit).lstrip()
    reader = next((r for h, r in READER_OF_HEADER.items() if text.startswith(h)), None)
    return Shape(name, head, unit, tail, reader, fill, end)


def families(path):
    """The hostile families that the C++ tests, the fuzzer and the probe share
    (corvane/tests/work/counted.hpp), as the work probe at `path` prints
    them; none without a probe."""
    if path is None:
        return []
    out = subprocess.run([str(path), "--families"], capture_output=True, text=True, check=True).stdout
    return [shape(name, unit, tail, head, fill, end)
            for name, head, unit, tail, fill, end in map(json.loads, out.splitlines())]


def random_unit(rng):
    parts = []
    for _ in range(rng.randint(2, 24)):
        parts.append(rng.choice(KEYWORDS) if rng.random() < 0.6 else rng.choice(PUNCTUATION))
        parts.append(rng.choice(SEPARATORS))
    return "".join(parts)


def shapes(mixes=320, seed=17, long_lines=True, probe=None):
    """Every shape of the catalogue, the shared families among them when
    there is a work probe."""
    out = []
    for kind, header in HEADERS.items():
        for eol_name, eol in EOLS.items():
            out.append(shape(f"{kind} headers/{eol_name}", header + eol, "}" + eol))
            for inner in INNER[kind]:
                out.append(shape(f"{kind} + {inner}/{eol_name}", header + eol + " " + inner + eol, "}" + eol))
                # The inner block opened on the header's own line.
                out.append(shape(f"{kind} {inner}/{eol_name}", header + " " + inner + eol, "}" + eol))
            for between in BETWEEN:
                out.append(shape(f"{kind} | {between.strip()}/{eol_name}", header + eol + between + eol, "}" + eol))
        out.append(shape(f"{kind} + all kinds", "".join(h + "\n" for h in HEADERS.values()) + header + " x {\n",
                         "}\n"))
        for inner in INNER[kind]:
            # One header, then the inner block opened again and again.
            out.append(shape(f"{kind} then {inner} * n", f" {inner}\n", "}\n", head=f"{header}\n"))
    for text in ["{\n", "}\n", "{ ", "x {\n", '"\n', '" {\n', "{}\n", "x\ty {\n"]:
        out.append(shape(f"only {text!r}", text))
    # The texts that took time in the square of their length before the
    # parsers counted their work.
    out += [
        shape("numbers on one line", "ltm pool p { min-active-members x } ", "\n"),
        shape("member ratios on one line", "m { ratio x } ", "\n }\n}\n", head="ltm pool p {\n members {\n"),
        shape("member ratios too large", "m { ratio 70000 } ", "\n", head="ltm pool p {\n members {\n"),
        shape("profile contexts on one line", "p { context x } ", "\n", head="ltm virtual v {\n profiles {\n"),
        shape("items in one word", "x{}y{}", "\n}\n", head="ltm virtual /Common/v {\n  "),
        shape("member names in one word", "m{}", "\n", head="ltm pool p {\n members {\n"),
        shape("data-group keys in one word", "k{}", "\n", head="ltm data-group internal d {\n records {\n"),
        shape("word lists in one word", "{}", "\n"),
        shape("a failing element after lists", "ltm virtual v {\nrules {\n", "ltm virtual v {\nrules { a }\n{",
              fill="x"),
        shape("a failing element after blanks", "ltm virtual v {\nprofiles {\n",
              "ltm virtual v {\nprofiles { a { } }\n{", fill=" "),
        shape("a failing element after vlans", "ltm virtual v {\nvlans {\n", "ltm virtual v {\nvlans { a }\n{",
              fill="x"),
        # Skipped blocks of tab-ended lines in an object left open: every
        # word of the memo's pages gets five outcomes or more, kept one for
        # each position (found by an attack on the memory bound).
        shape("skipped blocks of five tab lines, left open", "x {a\tb\tc\td\te\t}", head="ltm virtual v {\n"),
        shape("members' skipped blocks of five tab lines, left open", "x {a\tb\tc\td\te\t}",
              head="ltm pool p {\n members {\n m {\n"),
        # Open profile entries that swallow the next entry's header, and
        # member entries of unknown lines: chains of four or five kinds end
        # on every word of the memo's pages, each word with several ends
        # (found by a second attack on the memory bound).
        shape("profile entries that swallow the next, left open",
              "b {context  a\n}y {context q1\ncontext ba\ncontext }", head="ltm virtual v {\n profiles { "),
        shape("profile entries of context lines, left open",
              "xy {\tcontext x\ncontext xy\ncontext q1\ncontext abc \n}\n ", head="ltm virtual v {\n profiles {\n"),
        shape("members of unknown lines and an open block",
              "x {axy\ta\t}\nxym {\t\ta\t \n}\nm {\tmonitor m\t xx {\n}\n", head="ltm pool p {\n members {\n"),
        # Valid lists whose records are many times their text: read in
        # exact mode, where a list that doubled held its old storage beside
        # the new (found by an attack on the memory bound).
        shape("members of one word each", "m {x} ", "}\n}\n", head="ltm pool p {\n members {\n"),
        shape("profile entries of one word each", "p {} ", "}\n}\n", head="ltm virtual v {\n profiles {\n"),
        shape("policy entries of one word each", "p {} ", "}\n}\n", head="ltm virtual v {\n policies {\n"),
        shape("data-group records of one key", "k {\n data v\n}\n", "}\n}\n",
              head="ltm data-group internal d {\n records {\n"),
        # Six kinds end on every page, most words of two of them in tables
        # (found by a third attack on the memory).
        shape("profile entries of six kinds, left open",
              '{ {\n context }" {\t a\n}xy {context\tt }ed {y \t}{ { xk }policies\t{y { }\t{}  {x{\t\tq }{q x\t  }{q {x }',
              head="ltm virtual v {\n profiles { "),
        # Profile entries that open vlans, policies, source-address-translation
        # and profiles blocks and leave them open: the most memory beyond the
        # result of the texts found, over 4 times the text (found by a search
        # on the memory; see OWN_MEMORY_TARGETS).
        shape("open inner blocks in profile entries, left open",
              "} {\ncontext }policies {p {\n\n} profiles {\nvlans { } profiles {\nprofiles { }x {}\n"
              "source-address-translation {p {vlans { }profiles {p {\n} profiles {\nx {context ",
              head="ltm virtual v {\n profiles { "),
        # The same list property given again: the later block replaces a
        # list that exact mode held beside the result before.
        shape("members given twice", "m {x} ", "}\n members {\n m {x}\n }\n}\n", head="ltm pool p {\n members {\n"),
        shape("vlans given twice", "a ", "}\n vlans { b }\n}\n", head="ltm virtual v {\n vlans { "),
        # A snatpool left open whose members run over the next object's
        # list: the memo let that object's first readings jump over it.
        shape("vlans given twice after an open snatpool", "w ", "}\n vlans { v }\n}\n",
              head="ltm snatpool A {\n members { a\nltm virtual B {\n vlans { "),
        # A policies block replaced, whose entry's lines were left out of
        # the first readings: they were gathered in exact mode all the same.
        shape("policy lines given twice", "a\n", " }\n }\n policies {\n q {\n b\n }\n }\n}\n",
              head="ltm virtual v {\n policies {\n q {\n"),
        # Long lists replaced again and again, then many objects: each
        # object's reading let go of what the first noted, in time that grew
        # with it (found by an attack on the bound).
        shape("long vlans given again and again, then objects", " vlans { " + "a " * 512 + "}\n", "}\n",
              head="ltm virtual v {\n destination 1.2.3.4:80\n", fill="ltm pool\n", end=""),
    ]
    if long_lines:
        for unit in LINE_UNITS:
            for sep_name, sep in LINE_SEPARATORS.items():
                for place, head, _ in PLACES:
                    out.append(shape(f"line {place} {unit!r} {sep_name}", unit + sep, "\n}\n", head=head))
    rng = random.Random(seed)
    for i in range(mixes):
        out.append(shape(f"mix {i}", random_unit(rng), rng.choice(["", "}\n", "}"])))
    known = {s.name for s in out}
    out += [f for f in families(probe) if f.name not in known]
    return out


class Progress:
    """How far the run has got, on stderr (stdout holds the report alone): on
    a terminal, one status line rewritten at most twice a second; elsewhere
    (a log, a pipe), a line every PROGRESS_SECONDS."""

    def __init__(self, stream=sys.stderr):
        self.stream = stream
        self.tty = stream.isatty()
        self.every = 0.5 if self.tty else PROGRESS_SECONDS
        self.start = time.monotonic()
        self.last = float("-inf")  # the first call writes
        self.width = 0

    def elapsed(self):
        seconds = int(time.monotonic() - self.start)
        return f"{seconds // 60}m{seconds % 60:02d}s"

    def __call__(self, what, done, total, unit):
        now = time.monotonic()
        if now - self.last < self.every and done < total:
            return
        self.last = now
        self.write(f"hostile.py: {what} {done}/{total} {unit}, {self.elapsed()} elapsed")

    def write(self, line):
        if self.tty:
            self.stream.write("\r" + line.ljust(self.width))
            self.width = len(line)
        else:
            self.stream.write(line + "\n")
        self.stream.flush()

    def close(self):
        """Clears a terminal's status line, for the report to follow."""
        if self.tty and self.width:
            self.stream.write("\r" + " " * self.width + "\r")
            self.stream.flush()


def reading(parse, text):
    """A call of parse(text) that takes a text which does not read
    (RuntimeError from a constructor) as read."""
    def call():
        try:
            parse(text)
        except RuntimeError:
            pass
    return call


def single_call(parse, text):
    """The time of one call: enough to choose a size, not to compare."""
    return shared.loop_time(reading(parse, text), 1)


def growth(parse, s, start_size, max_size, tries=5):
    """The smaller size (from `start_size` up, until one call takes at least
    MIN_SECONDS, or `max_size`), the times of one call there and at four
    times that size, and their ratio. Each time is the best of LOOPS loops of
    at least shared.LOOP_SECONDS (as many calls as that takes), the two
    sizes taking their loops in turn. A ratio above the target is measured
    again (up to `tries` times in all), each size keeping its best time: a
    busy machine slows a loop now and then, a parser that reads a stretch
    again is slow every time."""
    size = start_size
    while True:
        t = single_call(parse, s.text(size))
        if t >= MIN_SECONDS or size >= max_size:
            break
        size = min(max_size, size * max(2, int(MIN_SECONDS / max(t, 1e-6))))
    small, big = reading(parse, s.text(size)), reading(parse, s.text(4 * size))
    t1 = t4 = float("inf")
    for _ in range(tries):
        a, b = shared.side_by_side((small, LOOPS), (big, LOOPS))
        t1, t4 = min(t1, a), min(t4, b)
        if t4 / t1 <= GROWTH_TARGET:
            break
    return size, t1, t4, t4 / t1


def reader_functions():
    import vantrel
    return {"LTM": vantrel.LTM, "Virtual": vantrel.Virtual, "Pool": vantrel.Pool, "SnatPool": vantrel.SnatPool,
            "DataGroup": getattr(vantrel, "DataGroup", None), "partition": vantrel.partition}


def call_memory(text, parse):
    """The peak that parse(text) adds to the process beyond what it leaves
    allocated with its result, or its exception, held, in bytes
    (shared.call_memory)."""
    m = shared.call_memory(lambda: parse(text))
    return m["peak"] - m["held"]


def memory_child(args):
    """--memory-of: reads a JSON list of [shape index, reader] from stdin and
    prints call_memory's figure of each at the big size, one a line. Each is
    measured in a fork of this interpreter, which has read nothing large: how
    much a call holds depends on the allocator's state (glibc serves
    allocations below a size that grows with the blocks it has freed from
    memory it keeps), and a call after many others would find it in a state
    of theirs."""
    catalogue = shapes(40 if args.quick else args.mixes, args.seed, long_lines=not args.quick, probe=args.probe)
    parsers = reader_functions()
    big = int(args.big_mb * 1_000_000)
    for i, reader in json.load(sys.stdin):
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(r)
            try:
                os.write(w, str(call_memory(catalogue[i].text(big), parsers[reader])).encode())
            finally:
                os._exit(0)
        os.close(w)
        with os.fdopen(r) as f:
            added = f.read()
        os.waitpid(pid, 0)
        if not added:
            sys.exit(f"measuring the memory of {catalogue[i].name!r} ({reader}) failed")
        print(added, flush=True)


def memory_in_fresh_interpreter(args, pairs, progress=None):
    """call_memory's figures of (shape index, reader) pairs at the big size,
    measured in a new interpreter, where what this one holds (and has held)
    plays no part. `progress(done, total)` is told as they come."""
    # The same catalogue as this one's: the same options, the probe too (it
    # adds the shared families).
    cmd = [sys.executable, __file__, "--memory-of", "--mixes", str(args.mixes), "--seed", str(args.seed),
           "--big-mb", str(args.big_mb)] + (["--quick"] if args.quick else []) + \
          (["--probe", str(args.probe)] if args.probe is not None else [])
    out = []
    with tempfile.TemporaryFile(mode="w+") as errors:
        with subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, text=True) as child:
            child.stdin.write(json.dumps(pairs))
            child.stdin.close()
            for line in child.stdout:
                out.append(int(line))
                if progress is not None:
                    progress(len(out), len(pairs))
        if child.returncode != 0:
            errors.seek(0)
            sys.exit(f"measuring the memory of the readings failed:\n{errors.read()}")
    return out


PROBE_PARSERS = {"LTM": "ltm", "Virtual": "virtual", "Pool": "pool", "SnatPool": "snatpool",
                 "DataGroup": "datagroup", "partition": "partition"}


# One parser's figures for one text, from the work probe: its steps, the
# memory it added at its peak, the most steps of one reading (steps and
# largest are None where the probe does not count), and the objects it read.
# The last figure: the most element readings at one (chain kind, position),
# four digits (quick, logged that succeeded, logged that failed, exact).
Figures = collections.namedtuple("Figures", "steps memory largest objects readings")


def probe(path, texts, options=()):
    """For each text, its size and {parser: Figures} from the work probe at
    `path`, or None without one."""
    if path is None:
        return [None] * len(texts)
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for i, text in enumerate(texts):
            f = pathlib.Path(tmp) / f"{i}.txt"
            f.write_bytes(text.encode())
            files.append(str(f))
        result = subprocess.run([str(path), *options, *files], capture_output=True, text=True, check=True).stdout
    out = []
    for line in result.splitlines():
        fields = dict(re.findall(r"(\w+)=([^ ]+)", line))
        size = int(fields.pop("size"))
        out.append((size, {name: Figures(*(None if v == "-" else int(v) for v in value.split("/")[:4]),
                                         value.split("/")[4])
                           for name, value in fields.items()}))
    return out


def bounds(path):
    """work::kBound, work::kBoundConstant and work::kReadingSteps, as the
    probe at `path` reports them: a parse of n bytes takes at most
    kBound * n + kBoundConstant steps."""
    out = subprocess.run([str(path), "--bounds"], capture_output=True, text=True, check=True).stdout
    found = dict(re.findall(r"(\w+)=(\d+)", out))
    return int(found["bound"]), int(found["constant"]), int(found["reading"])


def default_probe():
    for build in ("build", "build-asan"):
        p = ROOT / build / "corvane" / "work_probe"
        if p.exists():
            return p
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mixes", type=int, default=320, help="random mixes (default 320)")
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--start-kb", type=int, default=16, help="the smallest size a growth starts from")
    ap.add_argument("--big-mb", type=float, default=4.0)
    ap.add_argument("--quick", action="store_true", help="no long lines, 40 mixes")
    ap.add_argument("--probe", type=pathlib.Path, default=default_probe(),
                    help="the work probe (default: build/corvane/work_probe)")
    ap.add_argument("--all", action="store_true", help="print every row, not only the worst")
    ap.add_argument("--check", action="store_true",
                    help="fail when a reading misses a target of its counted steps or its memory")
    ap.add_argument("--count", action="store_true", help="print the counts of shapes and readings alone")
    ap.add_argument("--memory-of", action="store_true", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.memory_of:
        return memory_child(args)

    parsers = reader_functions()
    big = int(args.big_mb * 1_000_000)
    catalogue = shapes(40 if args.quick else args.mixes, args.seed, long_lines=not args.quick, probe=args.probe)
    # Each shape is read by LTM(text) and by the constructor of its header,
    # where the module has one (DataGroup is not in its namespace).
    pairs = [[i, reader] for i, s in enumerate(catalogue) for reader in ["LTM"] + ([s.reader] if s.reader else [])
             if parsers.get(reader) is not None]
    if args.count:
        print(f"{len(catalogue)} shapes, {len(pairs)} readings; work probe: {args.probe or 'none'}")
        return 0
    limit = bounds(args.probe)[0] if args.probe is not None else None
    progress = Progress()
    # The probe's figures at the big size and at a quarter of it, a few
    # dozen texts at a time.
    counted, quarter = [], []
    for i in range(0, len(catalogue), 32):
        counted += probe(args.probe, [s.text(big) for s in catalogue[i:i + 32]])
        quarter += probe(args.probe, [s.text(big // 4) for s in catalogue[i:i + 32]])
        progress("counting steps", len(counted), len(catalogue), "shapes")
    # What each call adds to the memory, in an interpreter of its own.
    added = memory_in_fresh_interpreter(args, pairs, lambda done, n: progress("measuring memory", done, n, "readings"))
    added = dict(zip(map(tuple, pairs), added))
    rows = []
    Row = collections.namedtuple("Row", "name parser size t1 t4 growth mbps steps steps_growth memory")
    for i, (s, counts, small) in enumerate(zip(catalogue, counted, quarter)):
        progress("timing", i, len(catalogue), "shapes")
        big_text = s.text(big)
        n = len(big_text.encode())
        for reader in ["LTM"] + ([s.reader] if s.reader else []):
            parse = parsers.get(reader)
            if parse is None:
                continue
            size, t1, t4, g = growth(parse, s, args.start_kb * 1024, MAX_GROWTH_SIZE)
            if big in (size, 4 * size):
                t = t1 if size == big else t4
            else:
                t = shared.side_by_side((reading(parse, big_text), LOOPS))[0]
            mbps = n / 1e6 / t
            steps = steps_growth = None
            if counts is not None:
                f = counts[1][PROBE_PARSERS[reader]]
                if f.steps is not None:
                    steps = f.steps / (n + 1)
                    steps_growth = f.steps / max(small[1][PROBE_PARSERS[reader]].steps, 1)
            rows.append(Row(s.name, reader, size, t1, t4, g, mbps, steps, steps_growth, added[i, reader] / n))
    progress("timing", len(catalogue), len(catalogue), "shapes")
    progress.close()

    # The targets judged: what is the same from run to run.
    def below(r):
        out = []
        if r.steps_growth is not None and r.steps_growth > GROWTH_TARGET:
            out.append("steps growth")
        if limit is not None and r.steps is not None and r.steps > limit:
            out.append("steps")
        if r.memory > memory_target(r):
            out.append("memory")
        return out

    def memory_target(r):
        return OWN_MEMORY_TARGETS.get(r.name, MEMORY_TARGET)

    def own_target(r):
        return f"memory target {memory_target(r):g}x of its own, {MEMORY_TARGET:g}x not held"

    # What varies with the machine and its load: marked, not judged.
    def slow(r):
        return r.mbps < MBPS_TARGET

    def show(title, selected):
        print(title)
        print(f"  {'shape':44} {'parser':9} {'size':>7} {'time':>9} {'4x':>9} {'growth':>7} {'MB/s':>7} "
              f"{'steps/B':>8} {'growth':>7} {'memory':>7}")
        for r in selected:
            steps = f"{r.steps:8.2f}" if r.steps is not None else f"{'n/a':>8}"
            steps_growth = f"{r.steps_growth:6.2f}x" if r.steps_growth is not None else f"{'n/a':>7}"
            memory = f"{r.memory:6.2f}x"
            mark = "  BELOW: " + ", ".join(below(r)) if below(r) else ""
            mark += "  (MB/s below target)" if slow(r) else ""
            mark += f"  ({own_target(r)})" if r.name in OWN_MEMORY_TARGETS and r.memory > MEMORY_TARGET else ""
            print(f"  {r.name[:44]:44} {r.parser:9} {r.size // 1024:5} KB {r.t1 * 1e3:7.2f}ms {r.t4 * 1e3:7.2f}ms "
                  f"{r.growth:6.2f}x {r.mbps:7.1f} {steps} {steps_growth} {memory}{mark}")

    print(f"{len(catalogue)} shapes, {len(rows)} readings; growth from {args.start_kb} KB up, "
          f"big size {args.big_mb:g} MB; work probe: {args.probe or 'none'}")
    if args.all:
        show("every reading", rows)
    show("largest growth of the time", sorted(rows, key=lambda r: -r.growth)[:10])
    if any(r.steps_growth is not None for r in rows):
        show("largest growth of the steps", sorted(rows, key=lambda r: -(r.steps_growth or 0))[:10])
    show("slowest at the big size", sorted(rows, key=lambda r: r.mbps)[:10])
    if any(r.steps is not None for r in rows):
        show("most steps per byte at the big size", sorted(rows, key=lambda r: -(r.steps or 0))[:10])
    show("most memory at the big size", sorted(rows, key=lambda r: -r.memory)[:10])
    failing = [r for r in rows if below(r)]
    worst = max(rows, key=lambda r: r.growth)
    slowest = min(rows, key=lambda r: r.mbps)
    print(f"worst growth of the time: {worst.growth:.2f}x ({worst.name!r}, {worst.parser})")
    if any(r.steps_growth is not None for r in rows):
        steepest = max(rows, key=lambda r: r.steps_growth or 0)
        print(f"worst growth of the steps: {steepest.steps_growth:.2f}x ({steepest.name!r}, {steepest.parser}), "
              f"target <= {GROWTH_TARGET:g}x")
    print(f"slowest at {args.big_mb:g} MB: {slowest.mbps:.1f} MB/s ({slowest.name!r}, {slowest.parser}), "
          f"target >= {MBPS_TARGET:g} MB/s (not judged)")
    if any(r.steps is not None for r in rows):
        most = max(rows, key=lambda r: r.steps or 0)
        print(f"most steps per byte: {most.steps:.2f} ({most.name!r}, {most.parser}), bound {limit}")
    held = [r for r in rows if r.name not in OWN_MEMORY_TARGETS]
    if held:
        heavy = max(held, key=lambda r: r.memory)
        aside = " (shapes with a target of their own aside)" if len(held) < len(rows) else ""
        print(f"most memory: {heavy.memory:.2f}x the text ({heavy.name!r}, {heavy.parser}), "
              f"target <= {MEMORY_TARGET:g}x{aside}")
    for r in rows:
        if r.name in OWN_MEMORY_TARGETS:
            print(f"memory: {r.memory:.2f}x the text ({r.name!r}, {r.parser}), {own_target(r)}")
    print(f"rows below target: {len(failing)}" + (" (see BELOW above)" if failing else "") +
          f"; below {MBPS_TARGET:g} MB/s (information): {sum(map(slow, rows))}")
    return 1 if args.check and failing else 0


if __name__ == "__main__":
    sys.exit(main())
