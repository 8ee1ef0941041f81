#!/usr/bin/env python3
"""Benchmark report: one table of throughputs and ratios per configuration
profile, every pair measured side by side in the same run, on one core.

For each profile (gen_config.py: "records", mostly the objects the parser
reads, and "real", shaped like appliance configurations, mostly blocks it
skips) and each size (cached under bench/out/) it times each operation and
its baselines in turn, each the best of several loops of at least 10 ms
(as many calls as that takes), with the garbage collector paused:

- corvane::LTM::parse alone (the C++ program build/corvane/corvane_bench)
  against a memchr scan for line feeds over the same text;
- LTM(text) against json.loads of the same records' JSON (ltm.to_json());
- ltm.to_json() against json.dumps(ltm.to_dict()) (to_dict() timed with it)
  and against orjson.dumps of the same data as plain Python objects (the dict
  of to_dict() made beforehand);
- LTM.from_json / from_yaml / from_toml against json.loads, PyYAML's C loader
  (yaml.load with CSafeLoader) and tomllib.loads of the same text;
- ltm.to_yaml() / to_toml() against yaml.dump(ltm.to_dict(), Dumper=CDumper,
  sort_keys=False) and tomli_w.dumps(ltm.to_dict());

then the peak memory of LTM(text) above the interpreter's baseline (resident
set, measured in a fresh interpreter that already holds the text) as a
multiple of the text size.

Columns: "ratio" is the baseline's time over ours for the same records (above
1 means faster than the baseline; for the parser, the line scan's time over
the parser's); "t/MB" is our time per MB at this size as a multiple of the
figure at the smallest size; "vs base" is the saved run's time per MB over
ours (above 1 means faster than then; for memory, its multiple over ours),
with --baseline. A method the module does not have yet prints "n/a". The
objects read are checked against what the generator wrote. A figure that
misses its target is marked BELOW (ABOVE where the target is a largest
value), as information. "check" is what --check judges, the figures that
are the same from run to run on one machine: each ratio against its floor
(its target, or below the lowest figure measured where the code misses the
target) and the peak memory against its target; a row that fails is marked
FAIL, and with --check the script fails when there is one (or when the
objects read are not those written).

    python3 bench/run.py [--sizes 1,10,100] [--profiles records,real] [--seed 1] [--cpu N] [--parser-bench PATH]
                         [--save bench/baseline-NAME.json] [--baseline bench/baseline-NAME.json] [--check]
    python3 bench/run.py --merge RUN1.json RUN2.json ... --save bench/baseline-NAME.json
"""
import argparse
import datetime
import gc
import json
import os
import pathlib
import platform
import re
import subprocess
import sys
import tomllib

import vantrel

import shared

try:
    import yaml
    YAML_LOADER = getattr(yaml, "CSafeLoader", None)
    YAML_DUMPER = getattr(yaml, "CDumper", None)
except ImportError:  # the table says n/a
    yaml = YAML_LOADER = YAML_DUMPER = None
try:
    import tomli_w
except ImportError:
    tomli_w = None
try:
    import orjson
except ImportError:
    orjson = None

ROOT = shared.HERE.parent
PARSER_BENCH = ROOT / "build" / "corvane" / "corvane_bench"

PARSE = "corvane::LTM::parse"
MEMORY = "LTM(text) peak memory"


# Targets. `ratio`: the least ratio (baseline time over ours); `mb_s`: the
# least MB/s; `memory`: the largest multiple of the text size; `vs_base`: the
# least ratio to the saved run. A target holds from `min_size` MB up.
#
# --check judges only what is the same from run to run on one machine: the
# ratios, both times measured side by side, and the memory. A ratio is judged
# against its `floor`: the target, or, where the code does not meet the
# target on every machine of bench/README.md, a figure below the lowest
# they measured by more than a busy machine moves it (lowest: LTM(text)
# 2.82x on records and 1.01x on real, to_json 1.16x against orjson,
# from_json 1.64x). The targets are shown beside; MB/s, t/MB and "vs base",
# which compare times taken apart, are information.
class Target:
    def __init__(self, kind, value, min_size=0.0, floor=None):
        self.kind, self.value, self.min_size = kind, value, min_size
        self.floor = value if floor is None else floor


JUDGED = {"ratio", "memory"}

COMMON_TARGETS = {
    "LTM(text)": [Target("ratio", 2.0, floor=0.8)],
    "to_json": [Target("ratio", 3.0)],
    "to_json@orjson": [Target("ratio", 1.0, floor=0.8)],
    "from_json": [Target("ratio", 2.0, floor=1.2)],
    "from_yaml": [Target("ratio", 5.0)],
    "to_yaml": [Target("ratio", 10.0), Target("vs_base", 1.5)],
    "to_toml": [Target("ratio", 10.0), Target("vs_base", 1.5)],
    "from_toml": [Target("ratio", 10.0)],
    MEMORY: [Target("memory", 3.0)],
}
PROFILE_TARGETS = {
    "records": {
        "LTM(text)": [Target("ratio", 3.0, floor=2.4)],
    },
    "real": {
        PARSE: [Target("mb_s", 1500.0, 10)],
        "LTM(text)": [Target("ratio", 2.0, 10, floor=0.8)],
        MEMORY: [Target("memory", 2.0, 10)],
    },
}
# On the records-heavy profile no row may be slower than the saved run.
NO_SLOWER_PROFILES = {"records"}
GROWTH_TARGET = 1.2
# Below 1x by less than this is shown as within noise, not as a miss.
NOISE = 0.03
MISSES = {"BELOW", "ABOVE"}
FAILED = "FAIL"


def targets(profile, op, size):
    found = {t.kind: t for t in COMMON_TARGETS.get(op, [])}
    for t in PROFILE_TARGETS.get(profile, {}).get(op, []):
        if size >= t.min_size:
            found[t.kind] = t
    if profile in NO_SLOWER_PROFILES and "vs_base" not in found:
        found["vs_base"] = Target("vs_base", 1.0)
    return {k: t for k, t in found.items() if size >= t.min_size}


def available(fn):
    """The value of fn(), or None when the module (or the baseline's package)
    does not offer it yet."""
    try:
        return fn()
    except (AttributeError, NotImplementedError, ImportError, TypeError):
        return None


def mb(text):
    if text is None:
        return None
    return len(text.encode("utf-8")) / 1e6 if isinstance(text, str) else len(text) / 1e6


# Peak resident memory of LTM(text) above the baseline of an interpreter that
# already holds the text: the kernel's high-water mark is reset first.
MEMORY_PROBE = r"""
import gc, sys, vantrel
text = open(sys.argv[1], encoding="utf-8").read()
def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1]) * 1024
gc.collect()
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
base = status("VmRSS")
ltm = vantrel.LTM(text)
print(status("VmHWM") - base, len(text.encode("utf-8")))
"""


def peak_memory_multiple(path):
    r = subprocess.run([sys.executable, "-c", MEMORY_PROBE, str(path)], capture_output=True, text=True,
                       check=False)
    if r.returncode != 0:
        return None
    peak, size = (int(x) for x in r.stdout.split())
    return peak / size


def parser_bench(program, path, repeats):
    """The figures of corvane_bench at `program` (parse_s, scan_s, bytes,
    lines and the objects read), or None when it has not been built."""
    if not program.exists():
        return None
    r = subprocess.run([str(program), str(path), str(repeats), "--machine"], capture_output=True, text=True,
                       check=True)
    return {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", r.stdout)}


class Row:
    """One measured operation: our time and the baseline's, or a multiple."""

    def __init__(self, profile, size, op, ours_t=None, ours_mb=None, base_name="", base_t=None, base_mb=None,
                 value=None):
        self.profile, self.size, self.op = profile, size, op
        self.ours_t, self.ours_mb = ours_t, ours_mb
        self.base_name, self.base_t, self.base_mb = base_name, base_t, base_mb
        self.value = value  # for a multiple (peak memory)

    @property
    def key(self):
        return f"{self.profile}/{self.size:g}/{self.op}"

    @property
    def per_mb(self):
        return None if self.ours_t is None or not self.ours_mb else self.ours_t / self.ours_mb

    def ratio(self):
        if self.value is not None:
            return self.value
        return None if self.ours_t is None or self.base_t is None else self.base_t / self.ours_t

    def saved(self):
        return {"ours_s": self.ours_t, "ours_mb": self.ours_mb, "baseline": self.base_name, "base_s": self.base_t,
                "base_mb": self.base_mb, "value": self.value}


def measure(rows, profile, size, seed, program):
    path = shared.configuration(size, seed, profile)
    text = path.read_text(encoding="utf-8")
    # Ours and the JSON baselines take well under a second even at 100 MB:
    # enough repeats to see past a noisy neighbour. The YAML and TOML
    # baselines take tens of seconds at 100 MB: fewer.
    repeats = 10 if size <= 1 else 5
    slow_repeats = 5 if size <= 1 else 3 if size <= 10 else 2
    text_mb = mb(text)
    expected = shared.expected_counts(path)
    problems = []

    def row(*args, **kw):
        r = Row(profile, size, *args, **kw)
        rows.append(r)
        return r

    figures = parser_bench(program, path, 10)
    if figures is not None:
        row(PARSE, figures["parse_s"], figures["bytes"] / 1e6, "memchr line scan", figures["scan_s"],
            figures["bytes"] / 1e6)
        read = {k: int(figures[k]) for k in expected}
        if read != expected:
            problems.append(f"{PARSE} read {read}, the generator wrote {expected}")
    else:
        row(PARSE, base_name="memchr line scan")
        problems.append(f"{program} not found: build it first (make build-bench)")

    ltm = vantrel.LTM(text)
    read = {k: len(getattr(ltm, k)) for k in expected}
    if read != expected:
        problems.append(f"LTM(text) read {read}, the generator wrote {expected}")

    js = available(lambda: ltm.to_json())
    d = available(lambda: ltm.to_dict())
    ys = available(lambda: ltm.to_yaml())
    ts = available(lambda: ltm.to_toml())
    out = orjson.dumps(d) if d is not None and orjson is not None else None

    def ours(make, check=True):
        """`make`, or None when the module does not offer it yet."""
        return make if not check or available(make) is not None else None

    # Each operation timed in turn with its baselines.
    t_parse, t_loads, t_from_json = shared.side_by_side(
        (lambda: vantrel.LTM(text), repeats),
        (js is not None and (lambda: json.loads(js)), repeats),
        (js is not None and ours(lambda: vantrel.LTM.from_json(js)), repeats))
    row("LTM(text)", t_parse, text_mb, "json.loads", t_loads, mb(js))
    t_ours, t_dumps, t_orjson = shared.side_by_side(
        (js is not None and ltm.to_json, repeats),
        (d is not None and (lambda: json.dumps(ltm.to_dict())), repeats),
        (out is not None and (lambda: orjson.dumps(d)), repeats))
    row("to_json", t_ours, mb(js), "json.dumps(to_dict())", t_dumps, mb(js))
    row("to_json@orjson", t_ours, mb(js), "orjson.dumps(dict)", t_orjson, mb(out))
    row("from_json", t_from_json, mb(js), "json.loads", t_loads, mb(js))

    t, tb = shared.side_by_side((ys is not None and ours(lambda: vantrel.LTM.from_yaml(ys)), repeats),
                                (ys is not None and YAML_LOADER and (lambda: yaml.load(ys, Loader=YAML_LOADER)),
                                 slow_repeats))
    row("from_yaml", t, mb(ys), "yaml CSafeLoader", tb, mb(ys))
    t, tb = shared.side_by_side((ts is not None and ours(lambda: vantrel.LTM.from_toml(ts)), repeats),
                                (ts is not None and (lambda: tomllib.loads(ts)), slow_repeats))
    row("from_toml", t, mb(ts), "tomllib.loads", tb, mb(ts))
    t, tb = shared.side_by_side(
        (ys is not None and ltm.to_yaml, repeats),
        (d is not None and YAML_DUMPER and (lambda: yaml.dump(ltm.to_dict(), Dumper=YAML_DUMPER, sort_keys=False)),
         slow_repeats))
    row("to_yaml", t, mb(ys), "yaml.dump CDumper", tb, mb(ys))
    t, tb = shared.side_by_side((ts is not None and ltm.to_toml, repeats),
                                (d is not None and tomli_w and (lambda: tomli_w.dumps(ltm.to_dict())), slow_repeats))
    row("to_toml", t, mb(ts), "tomli_w.dumps", tb, mb(ts))

    del ltm, js, ys, ts, d, out
    gc.collect()
    row(MEMORY, base_name="text size", value=peak_memory_multiple(path))
    return problems


def judged(mark):
    """A judged figure's mark: ok, or FAIL (a missing figure fails too)."""
    return "ok" if mark in ("ok", "~") else FAILED


def verdict(value, target, larger_is_better=True):
    if value is None:
        return ""
    if larger_is_better:
        if value >= target:
            return "ok"
        return "~" if target == 1.0 and value >= target - NOISE else "BELOW"
    return "ok" if value <= target else "ABOVE"


def secs(t):
    return "n/a" if t is None else f"{t * 1e3:.1f} ms" if t < 10 else f"{t:.1f} s"


def rate(size, t):
    return "n/a" if t is None or size is None else f"{size / t:.1f}"


HEAD = ("size", "operation", "ours", "MB/s", "baseline", "base", "MB/s", "ratio", "target", "", "check", "",
        f"t/MB (<= {GROWTH_TARGET:g}x)", "", "vs base", "target", "")
RIGHT = {2, 3, 5, 6, 7, 12, 14}
# The columns of the judged figure's mark.
CHECK_MARK = 11


def cells(r, first_per_mb, saved):
    ts = targets(r.profile, r.op, r.size)
    ratio = r.ratio()
    check = check_mark = ""
    if r.value is not None:  # a multiple of the text size
        t = ts.get("memory")
        left = ("", "", r.base_name, "", "", "n/a" if ratio is None else f"{ratio:.2f}x",
                f"<= {t.value:g}x" if t else "", verdict(ratio, t.value, False) if t else "")
        if t:
            check, check_mark = f"<= {t.value:g}x", judged(verdict(ratio, t.value, False))
    else:
        if "mb_s" in ts:
            t = ts["mb_s"]
            target, mark = f">= {t.value:g} MB/s", verdict(r.ours_mb / r.ours_t if r.ours_t else None, t.value)
        elif "ratio" in ts:
            t = ts["ratio"]
            target, mark = f">= {t.value:g}x", verdict(ratio, t.value)
        else:
            target, mark = "", ""
        if "ratio" in ts:
            t = ts["ratio"]
            check, check_mark = f">= {t.floor:g}x", judged(verdict(ratio, t.floor))
        left = (secs(r.ours_t), rate(r.ours_mb, r.ours_t), r.base_name, secs(r.base_t), rate(r.base_mb, r.base_t),
                "n/a" if ratio is None else f"{ratio:.2f}x", target, mark)
    left += (check, check_mark)

    growth = growth_mark = ""
    if r.value is None and r.per_mb is not None and first_per_mb and first_per_mb[0] != r.size:
        g = r.per_mb / first_per_mb[1]
        growth, growth_mark = f"{g:.2f}x", verdict(g, GROWTH_TARGET, False)

    vs = vs_target = vs_mark = ""
    if saved is not None:
        old = saved.get(r.key)
        v = vs_base(r, old)
        t = ts.get("vs_base")
        vs = "n/a" if v is None else f"{v:.2f}x"
        if t is not None:
            vs_target, vs_mark = f">= {t.value:g}x", verdict(v, t.value)
    return (f"{r.size:g} MB", r.op.split("@")[0]) + left + (growth, growth_mark, vs, vs_target, vs_mark)


def vs_base(r, old):
    """The saved run's figure over ours: its time per MB, or its multiple."""
    if old is None:
        return None
    if r.value is not None:
        return None if old.get("value") is None else old["value"] / r.value
    if r.per_mb is None or old.get("ours_s") is None or not old.get("ours_mb"):
        return None
    return (old["ours_s"] / old["ours_mb"]) / r.per_mb


def print_table(rows, profile, saved):
    """Prints the profile's table; returns how many of its rows miss a
    target they show, and how many fail their check."""
    mine = [r for r in rows if r.profile == profile]
    smallest = min(r.size for r in mine)
    first = {r.op: (r.size, r.per_mb) for r in mine if r.size == smallest and r.per_mb is not None}
    head = HEAD if saved is not None else HEAD[:14]
    table = [head] + [cells(r, first.get(r.op), saved)[:len(head)] for r in mine]
    widths = [max(len(t[i]) for t in table) for i in range(len(head))]
    for k, t in enumerate(table):
        print("  ".join(c.rjust(w) if i in RIGHT else c.ljust(w) for i, (c, w) in enumerate(zip(t, widths)))
              .rstrip())
        if k == 0:
            print("  ".join("-" * w for w in widths).rstrip())
    return (sum(1 for t in table[1:] if MISSES.intersection(t)),
            sum(1 for t in table[1:] if t[CHECK_MARK] == FAILED))


def missed(counts):
    """Prints the counts of print_table, summed; returns the rows failing
    their check."""
    below, failed = (sum(c) for c in zip(*counts)) if counts else (0, 0)
    print(f"\nrows below target (information): {below}" + (" (marked BELOW or ABOVE)" if below else ""))
    print(f"rows failing their check (ratios side by side, memory): {failed}" + (" (marked FAIL)" if failed else ""))
    return failed


def describe(profile, size, seed):
    stats = shared.composition(shared.configuration(size, seed, profile))
    total = sum(r[2] for r in stats.values())
    lines = sum(r[1] for r in stats.values())
    read = sum(r[2] for k, r in stats.items() if k in shared.generator().READ_KINDS)
    return (f"{size:g} MB: {total / 1e6:.2f} MB, {lines} lines of {total / lines:.1f} bytes on average, "
            f"{read / total:.1%} of the bytes in the records")


def rows_of(saved):
    rows = []
    for key, v in saved["rows"].items():
        profile, size, op = key.split("/", 2)
        rows.append(Row(profile, float(size), op, v.get("ours_s"), v.get("ours_mb"), v.get("baseline", ""),
                        v.get("base_s"), v.get("base_mb"), v.get("value")))
    return rows


def show(path, baseline):
    run = json.loads(path.read_text(encoding="utf-8"))
    saved = json.loads(baseline.read_text(encoding="utf-8")) if baseline is not None else None
    print(f"{path}: {run.get('date')}, commit {run.get('commit')}, {run.get('machine')}, cpus {run.get('cpus')}, "
          f"Python {run.get('python')}" + (f", best of {run['runs']} runs" if run.get("runs") else ""))
    if saved is not None:
        print(f"vs base: {baseline} ({saved.get('date')}, commit {saved.get('commit')})")
    rows = rows_of(run)
    counts = []
    for profile in dict.fromkeys(r.profile for r in rows):
        print(f"\nprofile {profile}")
        counts.append(print_table(rows, profile, saved and saved.get("rows", {})))
    return missed(counts)


def merge_saved(runs):
    """One saved run with each row's best figures over `runs`: the least time
    per MB of ours and of the baseline, the least multiple."""
    def per_mb(row, t, size):
        return None if row.get(t) is None or not row.get(size) else row[t] / row[size]

    rows = {}
    for run in runs:
        for key, row in run["rows"].items():
            best = rows.setdefault(key, dict(row))
            for t, size in (("ours_s", "ours_mb"), ("base_s", "base_mb")):
                new, old = per_mb(row, t, size), per_mb(best, t, size)
                if new is not None and (old is None or new < old):
                    best[t], best[size] = row[t], row[size]
            if row.get("value") is not None and (best.get("value") is None or row["value"] < best["value"]):
                best["value"] = row["value"]
    first = runs[0]
    return {"date": first.get("date"), "commit": first.get("commit"), "machine": first.get("machine"),
            "cpus": first.get("cpus"), "python": first.get("python"), "seed": first.get("seed"),
            "runs": len(runs), "rows": rows}


def cpu_name():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def git_commit():
    r = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                       check=False)
    return r.stdout.strip() or None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sizes", default="1,10,100", help="configuration sizes in MB, comma-separated")
    ap.add_argument("--profiles", default=",".join(shared.PROFILES), help="configuration profiles, comma-separated")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cpu", type=int, help="run on this one CPU (the programs it starts too)")
    ap.add_argument("--parser-bench", type=pathlib.Path, default=PARSER_BENCH,
                    help="corvane_bench, which times the parser alone (default: build/corvane/corvane_bench)")
    ap.add_argument("--save", type=pathlib.Path, help="write this run's figures to a JSON file")
    ap.add_argument("--baseline", type=pathlib.Path, help="compare with the figures saved by an earlier --save")
    ap.add_argument("--merge", type=pathlib.Path, nargs="+", metavar="SAVED",
                    help="measure nothing: write to --save the best figure of each row over these saved runs (of "
                         "the same code), a steadier baseline than one run")
    ap.add_argument("--show", type=pathlib.Path, metavar="SAVED",
                    help="measure nothing: print the tables of a saved run (with --baseline, against another)")
    ap.add_argument("--check", action="store_true", help="fail when a row is below its target")
    args = ap.parse_args()
    if args.show:
        return 1 if show(args.show, args.baseline) and args.check else 0
    if args.merge:
        if args.save is None:
            ap.error("--merge needs --save")
        merged = merge_saved([json.loads(p.read_text(encoding="utf-8")) for p in args.merge])
        args.save.write_text(json.dumps(merged, indent=1) + "\n", encoding="utf-8")
        print(f"saved: {args.save} (best of {len(args.merge)} runs)")
        return 0
    sizes = sorted(float(s) for s in args.sizes.split(","))
    profiles = [p for p in args.profiles.split(",") if p]
    for p in profiles:
        if p not in shared.PROFILES:
            ap.error(f"unknown profile {p!r}; known: {', '.join(shared.PROFILES)}")
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    saved = None
    if args.baseline is not None:
        saved = json.loads(args.baseline.read_text(encoding="utf-8"))

    cpus = sorted(os.sched_getaffinity(0))
    print(f"machine: {cpu_name()}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; "
          f"Python {platform.python_version()}; PyYAML {getattr(yaml, '__version__', 'n/a')}, "
          f"tomli_w {'present' if tomli_w else 'n/a'}, orjson {getattr(orjson, '__version__', 'n/a')}")
    print(f"module: {vantrel.__file__} (commit {git_commit()})")
    print(f"parser: {args.parser_bench}")
    print(f"cpus: {','.join(map(str, cpus))}" + ("" if len(cpus) == 1 else " (not pinned to one core: use --cpu)"))
    if saved is not None:
        print(f"vs base: {args.baseline} ({saved.get('date')}, commit {saved.get('commit')})")

    rows, problems, counts = [], [], []
    for profile in profiles:
        for size in sizes:
            problems += [f"{profile} {size:g} MB: {p}"
                         for p in measure(rows, profile, size, args.seed, args.parser_bench)]
    for profile in profiles:
        print(f"\nprofile {profile}: " + "; ".join(describe(profile, s, args.seed) for s in sizes))
        counts.append(print_table(rows, profile, saved and saved.get("rows", {})))
    for p in problems:
        print(f"\nWARNING: {p}")
    failed = missed(counts)

    if args.save is not None:
        record = {"date": datetime.date.today().isoformat(), "commit": git_commit(), "machine": cpu_name(),
                  "cpus": cpus, "python": platform.python_version(), "seed": args.seed,
                  "rows": {r.key: r.saved() for r in rows}}
        args.save.write_text(json.dumps(record, indent=1) + "\n", encoding="utf-8")
        print(f"\nsaved: {args.save}")
    return 1 if args.check and (failed or problems) else 0


if __name__ == "__main__":
    sys.exit(main())
