#!/usr/bin/env python3
"""Runs every fuzz harness of a build for a given time, several at once.

Each harness starts from its seed corpus (make_corpus.py) and keeps what it
finds in a working corpus beside the build, so later runs go on from there.
Crashes, leaks, time-outs and sanitizer reports leave their input in
BUILD/fuzz-artifacts/ and make the run fail.

usage: run.py BUILD_DIR [--seconds N] [--jobs N] [harness ...]
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent

# Longest input per harness; the rest take libFuzzer's choice (the seeds).
MAX_LEN = {"ltm_path": 1024, "destination": 1024}
# Harnesses steered by the operands of comparisons as well as by coverage.
VALUE_PROFILE = {"work"}


# The first line of a failure: a sanitizer's or libFuzzer's report, a broken
# property, or the parser library stopping at a broken premise.
FAILURE = re.compile(r"ERROR:|property broken|runtime error|^corvane: ")
LIBFUZZER_LINE = re.compile(r"^(#\d+\s|INFO:|MS:|base unit:|Running:|Executed |\s*$)")


def failure_start(lines):
    """Where a failing run's log says what went wrong: the first failure
    line, after the harness's own account of it just before."""
    first = next((i for i, l in enumerate(lines) if FAILURE.search(l)), None)
    if first is None:
        return max(0, len(lines) - 40)
    start = first
    while start > max(0, first - 10) and not LIBFUZZER_LINE.match(lines[start - 1]):
        start -= 1
    return start


def run_one(build, name, seconds):
    exe = build / "fuzz" / f"fuzz_{name}"
    work = build / "fuzz-corpus" / name
    seeds = build / "fuzz-seeds" / name
    art = build / "fuzz-artifacts"
    logs = build / "fuzz-logs"
    for d in (work, seeds, art, logs):
        d.mkdir(parents=True, exist_ok=True)
    cmd = [str(exe), f"-max_total_time={seconds}", "-timeout=10", "-rss_limit_mb=2048",
           "-print_final_stats=1", f"-artifact_prefix={art}/{name}-"]
    own = HERE / f"{name}.dict"
    cmd.append(f"-dict={own if own.exists() else HERE / 'ltm.dict'}")
    if name in MAX_LEN:
        cmd.append(f"-max_len={MAX_LEN[name]}")
    if name in VALUE_PROFILE:
        cmd.append("-use_value_profile=1")
    cmd += [str(work), str(seeds)]
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:allocator_may_return_null=1")
    env.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    start = time.monotonic()
    log = logs / f"{name}.log"
    with open(log, "w") as f:
        rc = subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, env=env, check=False).returncode
    text = log.read_text(errors="replace")
    runs = re.findall(r"stat::number_of_executed_units:\s*(\d+)", text)
    cov = re.findall(r"\bcov: (\d+)", text)
    largest = re.findall(r"^largest: (.*)$", text, re.M)
    summary = (f"fuzz_{name}: {'ok' if rc == 0 else 'FAILED (exit %d)' % rc}, "
               f"{runs[-1] if runs else '?'} runs in {time.monotonic() - start:.0f} s, "
               f"cov {cov[-1] if cov else '?'}, corpus {sum(1 for _ in work.iterdir())}"
               + (f"; {largest[-1]}" if largest else ""))
    return rc, summary, log


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", type=pathlib.Path)
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("harness", nargs="*", help="names without fuzz_ (default: all built)")
    args = ap.parse_intermixed_args()
    build = args.build.resolve()
    names = args.harness or sorted(p.name[len("fuzz_"):] for p in (build / "fuzz").glob("fuzz_*")
                                   if p.is_file() and os.access(p, os.X_OK))
    if not names:
        sys.exit(f"no fuzz harness in {build / 'fuzz'}")
    subprocess.run([sys.executable, str(HERE / "make_corpus.py"), str(build / "fuzz-seeds")],
                   check=True, stdout=subprocess.DEVNULL)
    print(f"fuzzing {len(names)} harnesses, {args.seconds} s each, {args.jobs} at once", flush=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for rc, summary, log in pool.map(lambda n: run_one(build, n, args.seconds), names):
            print(summary, flush=True)
            if rc != 0:
                failed += 1
                lines = log.read_text(errors="replace").splitlines()
                start = failure_start(lines)
                print("\n".join(lines[start:start + 40]))
                print(f"  full log: {log}")
    if failed:
        sys.exit(f"{failed} harness(es) failed; inputs in {build / 'fuzz-artifacts'}")


if __name__ == "__main__":
    main()
