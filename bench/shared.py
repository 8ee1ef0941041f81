"""Set-up shared by the benchmark scripts: their common options, the generated
benchmark configuration (cached under bench/out/) and best-of-n timing."""
import argparse
import gc
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent


def arguments(doc, repeats):
    """Parses --size-mb, --seed and --repeats; `doc` gives the description."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=repeats)
    return parser.parse_args()


def configuration(size_mb, seed):
    """The path of the benchmark configuration, generated with gen_config.py
    on first use."""
    generator = HERE / "gen_config.py"
    if not generator.exists():
        sys.exit(f"{generator} not found: the configuration generator comes with the parser benchmarks")
    out = HERE / "out"
    out.mkdir(exist_ok=True)
    config = out / f"config-{size_mb:g}mb-seed{seed}.txt"
    if not config.exists():
        subprocess.run([sys.executable, str(generator), "--size-mb", str(size_mb), "--seed", str(seed),
                        "-o", str(config)], check=True)
    return config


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
