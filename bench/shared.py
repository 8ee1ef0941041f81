"""Set-up shared by the benchmark scripts: their common options, the generated
benchmark configurations (cached under bench/out/), best-of-n timing, timing
in loops of at least 10 ms side by side, and the memory of one call."""
import argparse
import ctypes
import gc
import hashlib
import json
import math
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
PROFILES = ("records", "real")


def arguments(doc, repeats):
    """Parses --size-mb, --seed, --profile and --repeats; `doc` gives the
    description."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--profile", choices=PROFILES, default="records",
                        help="configuration profile of gen_config.py (default records)")
    parser.add_argument("--repeats", type=int, default=repeats)
    return parser.parse_args()


def configuration(size_mb, seed, profile="records"):
    """The path of the benchmark configuration, generated with gen_config.py
    on first use. Its name carries a digest of the generator, so a changed
    generator makes a new file; beside it, a .stats.json file holds the
    blocks, lines and bytes of each kind of block as written."""
    script = HERE / "gen_config.py"
    if not script.exists():
        sys.exit(f"{script} not found: the configuration generator comes with the parser benchmarks")
    digest = hashlib.sha256(script.read_bytes()).hexdigest()[:8]
    out = HERE / "out"
    out.mkdir(exist_ok=True)
    stem = f"config-{profile}-{size_mb:g}mb-seed{seed}"
    config = out / f"{stem}-{digest}.txt"
    if not config.exists():
        for stale in out.glob(f"{stem}-*"):
            stale.unlink()
        text, stats = generator().generate_with_stats(int(size_mb * 1_000_000), seed, profile)
        stats_path(config).write_text(json.dumps(stats, indent=1), encoding="utf-8")
        partial = config.with_suffix(".partial")
        partial.write_text(text, encoding="utf-8", newline="\n")
        partial.rename(config)
    return config


def generator():
    """The gen_config module."""
    sys.path.insert(0, str(HERE))
    try:
        import gen_config
    finally:
        sys.path.remove(str(HERE))
    return gen_config


def stats_path(config):
    return config.with_suffix(".stats.json")


def composition(config):
    """{kind: [blocks, lines, bytes]} of a configuration made by
    configuration()."""
    return json.loads(stats_path(config).read_text(encoding="utf-8"))


def expected_counts(config):
    """The objects a full read of the configuration must find, by list name
    (the parser adds the Common partition when the text has none)."""
    stats = composition(config)
    blocks = {kind: row[0] for kind, row in stats.items()}
    return {"virtual_servers": blocks.get("ltm virtual", 0), "pools": blocks.get("ltm pool", 0),
            "snat_pools": blocks.get("ltm snatpool", 0), "data_groups": blocks.get("ltm data-group", 0),
            "partitions": blocks.get("auth partition", 0) + 1}


def best_time(fn, repeats, pause_gc=False):
    """The shortest of `repeats` timed calls of fn(), in seconds; garbage is
    collected before each call, outside the timing. With `pause_gc` the
    collector also stays off during each call, as it should when a baseline
    builds millions of objects and ours few."""
    best = float("inf")
    for _ in range(repeats):
        gc.collect()
        if pause_gc:
            gc.disable()
        try:
            start = time.perf_counter()
            fn()
            best = min(best, time.perf_counter() - start)
        finally:
            if pause_gc:
                gc.enable()
    return best


# A timed loop runs a function this long at least, so that the clock, the
# caches and the interpreter's own pauses weigh the same in every figure.
LOOP_SECONDS = 0.010


def side_by_side(*timings):
    """The time of one call of each function given as (fn, loops), or None
    for a function that is missing (None or False): the best of its `loops`
    loops, each as many calls as take LOOP_SECONDS or more. The functions
    take their loops in turn, so that the ratios compare times measured
    side by side, not a minute apart; the garbage collector collects before
    each loop and is paused during it."""
    fns = [fn or None for fn, _ in timings]
    # A first call tells how many make a loop; when one does, it is the
    # first loop.
    first = [None if fn is None else loop_time(fn, 1) for fn in fns]
    calls = [None if t is None else max(1, math.ceil(LOOP_SECONDS / max(t, 1e-9))) for t in first]
    best = [t if n == 1 else float("inf") for t, n in zip(first, calls)]
    left = [loops - (n == 1) for (_, loops), n in zip(timings, calls)]
    for turn in range(max(left)):
        for i, fn in enumerate(fns):
            if fn is not None and turn < left[i]:
                best[i] = min(best[i], loop_time(fn, calls[i]) / calls[i])
    return best


def loop_time(fn, calls):
    gc.collect()
    gc.disable()
    try:
        start = time.perf_counter()
        for _ in range(calls):
            fn()
        return time.perf_counter() - start
    finally:
        gc.enable()


def call_memory(call):
    """What call() costs in memory, in bytes: the peak it adds to the process
    (the kernel's high-water mark, reset just before the call), what it leaves
    allocated with its result, or its exception, held, and the size of that
    exception's message. Free memory goes back to the system before the call
    and before what it leaves is read, so that pages the allocator merely
    kept count neither way."""
    trim = ctypes.CDLL(None).malloc_trim

    def status(key):
        with open("/proc/self/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1]) * 1024

    def settle():
        gc.collect()
        trim(0)

    settle()
    base = status("VmRSS")
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    try:
        held = call()
        message = 0
    except RuntimeError as e:
        held = e
        message = sys.getsizeof(str(e))
    peak = status("VmHWM") - base
    settle()
    left = status("VmRSS") - base
    del held
    return {"peak": peak, "held": left, "message": message}
