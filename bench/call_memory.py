#!/usr/bin/env python3
"""The memory a call holds beyond its result: for each call below, in a fresh
interpreter that already holds the text, the peak the call adds to the
process (its resident high-water mark, reset just before the call), what it
leaves allocated with its result (or its exception) held, the size of its
error message when it raises, and the peak beyond both, each as a multiple
of the text's size.

Free memory is handed back to the system (gc.collect and malloc_trim) before
the call and before "leaves" is read, so that neither counts pages the
allocator merely kept.

    python3 bench/call_memory.py [--size-mb 20] [--cpu N] [--only SUBSTRING] [--check]

Target: at most 4 times the text beyond the result and the message; with
--check the script fails when a call holds more than its target. The 4x is a
target, not a bound (no bound is derived for the chain memo's memory): the
calls of OWN_TARGETS, found by searches on the memory, hold more, and each
has a ceiling of its own above what it measures, marked in the table, so
that one that grows worse still fails.
"""
import argparse
import os
import subprocess
import sys

TARGET = 4.0

OPEN_INNER_BLOCKS_UNIT = ("} {\ncontext }policies {p {\n\n} profiles {\nvlans { } profiles {\nprofiles { }x {}\n"
                          "source-address-translation {p {vlans { }profiles {p {\n} profiles {\nx {context ")
OPEN_INNER_BLOCKS = 'Virtual("ltm virtual v {\\n profiles { " + unit * k)'
# The calls that hold more than TARGET, each with a ceiling of its own above
# what it measures (4.2 to 4.3 times at 4 and 20 MB), so that one that grows
# worse still fails: no bound is derived for the chain memo's memory.
OWN_TARGETS = {OPEN_INNER_BLOCKS: 5.0, OPEN_INNER_BLOCKS.replace("Virtual(", "LTM(", 1): 5.0}

# (label, the expression of the call on `text`, the text made from a unit
# repeated to the size: head, unit, tail)
CALLS = [
    ('Virtual("ltm virtual v {\\n vlans {\\n" + "\\x7f" * n)', "vantrel.Virtual(text)",
     "ltm virtual v {\n vlans {\n", "\x7f", ""),
    ('Pool("ltm pool p {\\n members {\\n" + "\\x01" * n)', "vantrel.Pool(text)",
     "ltm pool p {\n members {\n", "\x01", ""),
    ('LTM("ltm pool a {\\n }\\n" * k)', "vantrel.LTM(text)", "", "ltm pool a {\n }\n", ""),
    ('LTM("ltm virtual v {\\nx\\n}\\n" * k)', "vantrel.LTM(text)", "", "ltm virtual v {\nx\n}\n", ""),
    ('Pool("ltm pool p {\\n members {\\n" + "m { ratio x } " * k + "\\n }\\n}\\n")', "vantrel.Pool(text)",
     "ltm pool p {\n members {\n", "m { ratio x } ", "\n }\n}\n"),
    ('Virtual("ltm virtual v {\\n vlans { " + "a " * k + "}\\n}\\n")', "vantrel.Virtual(text)",
     "ltm virtual v {\n vlans { ", "a ", "}\n}\n"),
    ('SnatPool("ltm snatpool s {\\n members { " + "a " * k + "}\\n}\\n")', "vantrel.SnatPool(text)",
     "ltm snatpool s {\n members { ", "a ", "}\n}\n"),
    # The same lists read by LTM(text), which converts each object as the
    # parser hands it over.
    ('LTM("ltm pool p {\\n members {\\n" + "m { ratio x } " * k + "\\n }\\n}\\n")', "vantrel.LTM(text)",
     "ltm pool p {\n members {\n", "m { ratio x } ", "\n }\n}\n"),
    ('LTM("ltm virtual v {\\n vlans { " + "a " * k + "}\\n}\\n")', "vantrel.LTM(text)",
     "ltm virtual v {\n vlans { ", "a ", "}\n}\n"),
    # What the parse itself holds, found by hostile.py: with an odd number of
    # "{}" the server reads, with no profiles (with an even number it does
    # not, and the parse holds little).
    ('Virtual("ltm virtual v {\\n profiles {\\n" + "{} " * (2 * k + 1) + "\\n}\\n")', "vantrel.Virtual(text)",
     "ltm virtual v {\n profiles {\n", "{} {} ", "{} \n}\n"),
    # An object left open over skipped blocks of five short lines: the parse
    # remembers, for each line, where its block ends, five ends in most
    # 64-byte stretches.
    ('Virtual("ltm virtual v {\\n" + "x {a\\tb\\tc\\td\\te\\t}" * k)', "vantrel.Virtual(text)",
     "ltm virtual v {\n", "x {a\tb\tc\td\te\t}", ""),
    ('Pool("ltm pool p {\\n members {\\n m {\\n" + "x {a\\tb\\tc\\td\\te\\t}" * k)', "vantrel.Pool(text)",
     "ltm pool p {\n members {\n m {\n", "x {a\tb\tc\td\te\t}", ""),
    # Open profile entries that swallow the next entry's header, and members
    # of unknown lines: four or five kinds of the parser's loops end on every
    # 64-byte stretch, several ends each.
    ('Virtual("ltm virtual v {\\n profiles { " + "b {context  a\\n}y {context q1\\ncontext ba\\ncontext }" * k)',
     "vantrel.Virtual(text)", "ltm virtual v {\n profiles { ", "b {context  a\n}y {context q1\ncontext ba\ncontext }", ""),
    ('Virtual("ltm virtual v {\\n profiles {\\n" + "xy {\\tcontext x\\ncontext xy\\ncontext q1\\ncontext abc \\n}\\n " * k)',
     "vantrel.Virtual(text)", "ltm virtual v {\n profiles {\n", "xy {\tcontext x\ncontext xy\ncontext q1\ncontext abc \n}\n ", ""),
    ('Pool("ltm pool p {\\n members {\\n" + "x {axy\\ta\\t}\\nxym {\\t\\ta\\t \\n}\\nm {\\tmonitor m\\t xx {\\n}\\n" * k)',
     "vantrel.Pool(text)", "ltm pool p {\n members {\n", "x {axy\ta\t}\nxym {\t\ta\t \n}\nm {\tmonitor m\t xx {\n}\n", ""),
    # Valid lists of records many times their text: the policies' records
    # own their lines, and the one-letter names are one string in Python.
    ('Virtual("ltm virtual v {\\n policies {\\n" + "p {\\n}\\n" * k + " }\\n}\\n")', "vantrel.Virtual(text)",
     "ltm virtual v {\n policies {\n", "p {\n}\n", " }\n}\n"),
    # Six kinds end on every page, most words of two of them in tables.
    ('Virtual("ltm virtual v {\\n profiles { " + \'{ {\\n context }" {\\t a\\n}xy {context\\tt }ed {y \\t}{ { xk }policies\\t{y { }\\t{}  {x{\\t\\tq }{q x\\t  }{q {x }\' * k)',
     "vantrel.Virtual(text)", "ltm virtual v {\n profiles { ",
     '{ {\n context }" {\t a\n}xy {context\tt }ed {y \t}{ { xk }policies\t{y { }\t{}  {x{\t\tq }{q x\t  }{q {x }', ""),
    # A list property given twice: the later block replaces the earlier.
    ('Pool("ltm pool p {\\n members {\\n" + "m {x}" * k + "}\\n members {\\n m {x}\\n }\\n}\\n")', "vantrel.Pool(text)",
     "ltm pool p {\n members {\n", "m {x}", "}\n members {\n m {x}\n }\n}\n"),
    ('LTM("ltm snatpool A {\\n members { a\\nltm virtual B {\\n vlans { " + "w " * k + "}\\n vlans { v }\\n}\\n")',
     "vantrel.LTM(text)", "ltm snatpool A {\n members { a\nltm virtual B {\n vlans { ", "w ", "}\n vlans { v }\n}\n"),
    ('Virtual("ltm virtual v {\\n policies {\\n q {\\n" + "a\\n" * k + " }\\n }\\n policies {\\n q {\\n b\\n }\\n }\\n}\\n")',
     "vantrel.Virtual(text)", "ltm virtual v {\n policies {\n q {\n", "a\n", " }\n }\n policies {\n q {\n b\n }\n }\n}\n"),
    # Profile entries that open vlans, policies, source-address-translation and
    # profiles blocks and leave them open: the chain memo keeps outcomes of
    # several kinds on every page, most words with several. The most found
    # (by searches on the memory), over 4 times: see OWN_TARGETS.
    (OPEN_INNER_BLOCKS, "vantrel.Virtual(text)", "ltm virtual v {\n profiles { ", OPEN_INNER_BLOCKS_UNIT, ""),
    (OPEN_INNER_BLOCKS.replace("Virtual(", "LTM(", 1), "vantrel.LTM(text)", "ltm virtual v {\n profiles { ",
     OPEN_INNER_BLOCKS_UNIT, ""),
    # A constructor that takes a name: held once, in the record.
    ('PoolMember("m" * n)', "vantrel.PoolMember(text)", "", "m", ""),
    # A writer: the CSV text is written once, into its str.
    ('PoolMember("m" * n).try_to_csv()', "vantrel.PoolMember(text).try_to_csv()", "", "m", ""),
]

# Run in a fresh interpreter: argv is the call, head, unit, tail and size.
CHILD = r"""
import sys
sys.path.insert(0, sys.argv[6])
import shared, vantrel
call, head, unit, tail, size = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
text = head + unit * max(1, (size - len(head) - len(tail)) // len(unit)) + tail
n = len(text.encode("utf-8"))
code = compile(call, "<call>", "eval")
m = shared.call_memory(lambda: eval(code))
print(n, m["peak"], m["held"], m["message"])
"""


def measure(call, head, unit, tail, size, cpu=None):
    cmd = [sys.executable, "-c", CHILD, call, head, unit, tail, str(size),
           os.path.dirname(os.path.abspath(__file__))]
    if cpu is not None:
        cmd = ["taskset", "-c", str(cpu)] + cmd
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    n, peak, held, message = (int(x) for x in out.split())
    return {"peak": peak / n, "result": (held - message) / n, "message": message / n,
            "beyond": (peak - held) / n}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size-mb", type=float, default=20.0)
    ap.add_argument("--cpu", type=int, help="run the calls on this CPU")
    ap.add_argument("--only", help="measure only the calls whose label holds this text")
    ap.add_argument("--check", action="store_true", help="fail when a call holds more than its target beyond")
    args = ap.parse_args()
    size = int(args.size_mb * 1_000_000)
    print(f"at {args.size_mb:g} MB, multiples of the text; target: beyond <= {TARGET:g}x, "
          f"or a target of the call's own where marked\n")
    print("| call | peak | result | message | beyond |")
    print("|---|---:|---:|---:|---:|")
    over = 0
    for label, call, head, unit, tail in CALLS:
        if args.only and args.only not in label:
            continue
        m = measure(call, head, unit, tail, size, args.cpu)
        target = OWN_TARGETS.get(label, TARGET)
        mark = "" if m["beyond"] <= target else " ABOVE"
        over += bool(mark)
        if label in OWN_TARGETS:
            mark += f" (target {target:g}x of its own, {TARGET:g}x not held)"
        print(f"| `{label}` | {m['peak']:.1f}x | {m['result']:.1f}x | {m['message']:.1f}x | "
              f"{m['beyond']:.1f}x{mark} |")
    if any(label in OWN_TARGETS for label, *_ in CALLS if not args.only or args.only in label):
        print(f"\nunit = {OPEN_INNER_BLOCKS_UNIT!r} ({len(OPEN_INNER_BLOCKS_UNIT)} bytes)")
    print(f"\ncalls above target: {over}")
    return 1 if args.check and over else 0


if __name__ == "__main__":
    sys.exit(main())
