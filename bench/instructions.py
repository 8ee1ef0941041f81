#!/usr/bin/env python3
"""Instructions per call of LTM(text) under callgrind: the working tree
against a commit, on the benchmark profiles.

Times on a shared machine move by more than a parser change costs;
instruction counts are the same from run to run. For each build (the
working tree's module, and the module at --ref), each profile's text (made
once by the working tree's gen_config.py, so both read the same bytes) is
read by LTM(text) --calls times in one interpreter under callgrind, counting
only the module's constructor and the result's deallocation, each call a
profile part of its own. The last call is reported: the first pays for the
allocator's first growth, which later calls, as in the timed benchmarks, do
not. getrandom() is answered with fixed bytes (a preloaded shim), so that
the per-process seed of the key hashes, and with it the probes of the data
groups' index, is the same in every run, and the interpreter runs with the
same arguments and environment whatever the checkout (see LOAD): the counts
are then the same to the instruction from run to run.

Both modules are built alike, as `pip install .` builds the module (CMake's
Release flags, no tests), with --cxx (default: $CXX, else g++): the working
tree in build-instructions/tree, the commit from `git archive` in a
temporary directory, its module kept in build-instructions/ref-SHA-CXX for
the next run. The profiles' callgrind files stay in build-instructions/out
(one per call; callgrind_annotate reads them). --functions N lists, for each
profile, the N functions whose own instructions differ most between the two;
--files N the N source files (which takes builds with -g, --debug-info: the
same code, with source lines named).

    .venv/bin/python bench/instructions.py --ref dc1a6e4 [--size-mb 10] [--profiles records,real]
                                           [--calls 3] [--functions 20] [--files 10] [--jobs 4]
    make bench-instructions REF=dc1a6e4 [INSTRUCTIONS_ARGS="--functions 20"]
"""
import argparse
import collections
import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from shared import PROFILES, configuration

ROOT = pathlib.Path(__file__).resolve().parent.parent
WORK = ROOT / "build-instructions"
MODULE_GLOB = "vantrel*.so"

# The module's entry and exit for LTM(text): collection runs inside them
# alone, and a part is written after each exit.
ENTRY = "*vantrel::py::constructor<vantrel::LTM,*"
EXIT = "*vantrel::py::dealloc<vantrel::LTM>(*"

DRIVER = """
import sys
sys.path.insert(0, sys.argv[1])
import vantrel
if vantrel.__file__.split("/")[-2] != sys.argv[1]:
    sys.exit(f"vantrel came from {vantrel.__file__}, not {sys.argv[1]}")
text = open(sys.argv[2], encoding="utf-8").read()
for _ in range(int(sys.argv[3])):
    vantrel.LTM(text)
"""

FIXED_RANDOM = r"""
#include <stddef.h>
#include <string.h>
#include <sys/types.h>
// Fixed bytes for every caller: the counts must not depend on a seed.
extern "C" ssize_t getrandom(void* buf, size_t n, unsigned) {
    unsigned char* p = static_cast<unsigned char*>(buf);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(0x5A ^ (i * 37));
    return static_cast<ssize_t>(n);
}
"""


def run(cmd, **kw):
    """Runs `cmd`; on failure prints its output and exits."""
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)
    if r.returncode != 0:
        sys.stderr.write(r.stdout)
        sys.exit(f"failed ({r.returncode}): {' '.join(map(str, cmd))}")
    return r.stdout


def tool(name):
    """A build tool from the project's .venv, else from PATH."""
    local = ROOT / ".venv" / "bin" / name
    found = str(local) if local.exists() else shutil.which(name)
    if not found:
        sys.exit(f"{name} not found: run `make venv` first")
    return found


def build_module(source, build, cxx, jobs, debug_info):
    """Configures and builds the module of `source` in `build`, as the
    release build does; returns the module's path."""
    compiler = shutil.which(cxx)
    if not compiler:
        sys.exit(f"no C++ compiler {cxx} on PATH")
    # CMake cannot change the compiler of a configured directory.
    cache = build / "CMakeCache.txt"
    if cache.exists():
        configured = re.search(r"^CMAKE_CXX_COMPILER:[A-Z]*=(.*)$", cache.read_text(), re.MULTILINE)
        if not configured or configured.group(1) != compiler:
            shutil.rmtree(build)
    args = [tool("cmake"), "-S", str(source), "-B", str(build), "-G", "Ninja",
            f"-DCMAKE_MAKE_PROGRAM={tool('ninja')}", f"-DCMAKE_CXX_COMPILER={compiler}",
            f"-DPython_EXECUTABLE={sys.executable}", "-DCMAKE_BUILD_TYPE=Release",
            "-DVANTREL_TESTS=OFF", "-DVANTREL_MODULE=ON", "-DCORVANE_BENCH=OFF",
            # -g changes no instruction that gcc emits; it names source lines.
            f"-DCMAKE_CXX_FLAGS={'-g' if debug_info else ''}"]
    run(args)
    run([tool("cmake"), "--build", str(build), "-j", str(jobs), "--target", "vantrel"])
    found = sorted((build / "src").glob(MODULE_GLOB))
    if len(found) != 1:
        sys.exit(f"expected one module in {build / 'src'}, found {[str(f) for f in found]}")
    return found[0]


def ref_module(sha, cxx, jobs, debug_info, rebuild):
    """The module at commit `sha`, built from its tree in a temporary
    directory and kept in build-instructions/ref-SHA-CXX."""
    kept = WORK / f"ref-{sha[:12]}-{pathlib.Path(cxx).name}{'-g' if debug_info else ''}"
    found = sorted(kept.glob(MODULE_GLOB))
    if found and not rebuild:
        return found[0]
    shutil.rmtree(kept, ignore_errors=True)
    print(f"building the module at {sha[:12]} ...", file=sys.stderr, flush=True)
    with tempfile.TemporaryDirectory(prefix="instructions-ref-") as tmp:
        source = pathlib.Path(tmp) / "src"
        source.mkdir()
        archive = subprocess.Popen(["git", "-C", str(ROOT), "archive", sha], stdout=subprocess.PIPE)
        run(["tar", "-x", "-C", str(source)], stdin=archive.stdout)
        if archive.wait() != 0:
            sys.exit(f"git archive {sha} failed")
        module = build_module(source, pathlib.Path(tmp) / "build", cxx, jobs, debug_info)
        kept.mkdir(parents=True)
        shutil.copy2(module, kept / module.name)
    return kept / module.name


def fixed_random(cxx):
    """The preloaded shim that answers getrandom() with fixed bytes."""
    shim = WORK / "fixed_random.so"
    source = WORK / "fixed_random.cpp"
    if not shim.exists() or not source.exists() or source.read_text() != FIXED_RANDOM:
        source.write_text(FIXED_RANDOM)
        run([cxx, "-shared", "-fPIC", "-O2", "-o", str(shim), str(source)])
    return shim


# The calls run in a directory of their own, /tmp/vi-XXXXXXXX (its name
# always as long), the interpreter given its arguments there as the same
# relative paths for either build, with the same few environment variables:
# what it allocates before the calls (its path list, the module's file name,
# its environment) is then the same size in every run and checkout, and so is
# the state that the allocator starts the calls from.
LOAD = None


def link(target, name):
    """A link in the directory of the calls to `target`; returns its name."""
    path = LOAD / name
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.is_symlink() or path.exists():
        path.unlink()
    path.symlink_to(pathlib.Path(target).resolve())
    return name


def load_path(module, which):
    """`module` as the interpreter loads it for either build (`which`:
    "base" or "tree"), relative to the directory of the calls."""
    return pathlib.Path(link(module, f"{which}/{module.name}"))


def count(module, text, calls, out, shim):
    """Instructions of each call of LTM(text), from callgrind's parts;
    returns them and the last part's file."""
    out.parent.mkdir(parents=True, exist_ok=True)
    for stale in out.parent.glob(out.name + "*"):
        stale.unlink()
    env = {"PATH": "/usr/bin:/bin", "PYTHONHASHSEED": "0", "LD_PRELOAD": str(shim)}
    # The interpreter itself rather than the project's .venv/bin/python,
    # whose path depends on the checkout: the module needs no package.
    python = os.path.realpath(sys.executable)
    run([shutil.which("valgrind"), "--tool=callgrind", f"--callgrind-out-file={out}", "--compress-strings=no",
         "--collect-atstart=no", f"--toggle-collect={ENTRY}", f"--toggle-collect={EXIT}", f"--dump-after={EXIT}",
         python, "-c", DRIVER, str(module.parent), text, str(calls)], env=env, cwd=LOAD)
    parts = []
    for i in range(1, calls + 1):
        path = pathlib.Path(f"{out}.{i}")
        if not path.exists():
            sys.exit(f"callgrind wrote {i - 1} parts for {calls} calls: is {EXIT} still the deallocation of LTM?")
        parts.append(total(path))
    if not all(parts):
        sys.exit(f"a call counted no instruction ({parts}): is {ENTRY} still LTM's constructor?")
    return parts, pathlib.Path(f"{out}.{calls}")


def total(path):
    with open(path) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit(f"no summary in {path}")


def own_costs(path):
    """{function: its own instructions} and {source file: instructions run
    from its lines} of a callgrind file written with --compress-strings=no.
    The line after a calls= line is the call's inclusive cost, not the
    caller's own; fi= and fe= name the file of inlined code."""
    by_function, by_file = collections.Counter(), collections.Counter()
    fn = fl = fi = None
    inclusive = False
    with open(path) as f:
        for line in f:
            if line.startswith("fn="):
                fn, fi, inclusive = line[3:].rstrip("\n"), None, False
            elif line.startswith("fl="):
                fl, fi = line[3:].rstrip("\n"), None
            elif line.startswith(("fi=", "fe=")):
                fi = line[3:].rstrip("\n")
            elif line.startswith("calls="):
                inclusive = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if inclusive:
                    inclusive = False
                    continue
                fields = line.split()
                if len(fields) >= 2:
                    by_function[fn] += int(fields[1])
                    by_file[source_name(fi or fl)] += int(fields[1])
    return by_function, by_file


def source_name(path):
    """A source file's path from the root of its tree (the working tree's or
    the commit's temporary copy), so that the two builds' names agree."""
    path = path or "???"
    if path.startswith(str(ROOT) + "/"):
        return path[len(str(ROOT)) + 1:]
    return re.sub(r"^.*/instructions-ref-[^/]+/src/", "", path)


SHORTER = [("std::basic_string_view<char, std::char_traits<char> >", "Sv"), ("(anonymous namespace)::", ""),
           ("corvane::detail::", ""), ("std::__cxx11::", "std::"), ("unsigned long", "size_t")]


def short(name, width=110):
    for long_form, short_form in SHORTER:
        name = name.replace(long_form, short_form)
    return name if len(name) <= width else name[:width - 3] + "..."


def differences(a, b, n):
    """The n largest differences between two {name: instructions}."""
    rows = [(b[k] - a[k], a[k], b[k], k) for k in set(a) | set(b) if a[k] != b[k]]
    rows.sort(key=lambda r: (-abs(r[0]), r[3]))
    return rows[:n]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ref", help="commit to compare with (without it, the working tree alone)")
    parser.add_argument("--size-mb", type=float, default=10.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--profiles", default=",".join(PROFILES), help="default: " + ",".join(PROFILES))
    parser.add_argument("--calls", type=int, default=3, help="calls in one process; the last is reported (default 3)")
    parser.add_argument("--functions", type=int, default=0, metavar="N",
                        help="list the N functions whose own instructions differ most (with --ref)")
    parser.add_argument("--files", type=int, default=0, metavar="N",
                        help="list the N source files whose instructions differ most (with --ref; builds with -g)")
    parser.add_argument("--jobs", type=int, default=4, help="compilers, and callgrind runs, at once (default 4)")
    parser.add_argument("--cxx", default=os.environ.get("CXX") or "g++")
    parser.add_argument("--debug-info", action="store_true",
                        help="build with -g too (the same instructions, named source lines for callgrind_annotate)")
    parser.add_argument("--rebuild", action="store_true", help="build the module at --ref again")
    args = parser.parse_args()
    profiles = [p for p in args.profiles.split(",") if p]
    unknown = set(profiles) - set(PROFILES)
    if unknown or not profiles:
        parser.error(f"profiles are among {', '.join(PROFILES)}")
    if args.calls < 1:
        parser.error("--calls must be at least 1")
    args.profiles = profiles
    if args.files > 0:
        args.debug_info = True
    if not shutil.which("valgrind"):
        sys.exit("valgrind not found (Debian package valgrind)")

    WORK.mkdir(exist_ok=True)
    global LOAD
    LOAD = pathlib.Path(tempfile.mkdtemp(prefix="vi-", dir="/tmp" if os.path.isdir("/tmp") else None))
    try:
        measure(args)
    finally:
        shutil.rmtree(LOAD, ignore_errors=True)


def measure(args):
    """Builds, counts and prints, as main() was asked."""
    profiles = args.profiles
    builds = []  # (label, the module under its load path)
    if args.ref:
        sha = run(["git", "-C", str(ROOT), "rev-parse", "--verify", args.ref + "^{commit}"]).strip()
        builds.append((args.ref, load_path(ref_module(sha, args.cxx, args.jobs, args.debug_info, args.rebuild), "base")))
    head = run(["git", "-C", str(ROOT), "rev-parse", "--short=7", "HEAD"]).strip()
    dirty = run(["git", "-C", str(ROOT), "status", "--porcelain", "--untracked-files=no"]).strip()
    tree_label = f"tree ({head}{'+' if dirty else ''})"
    tree_dir = WORK / ("tree-g" if args.debug_info else "tree")
    builds.append((tree_label, load_path(build_module(ROOT, tree_dir, args.cxx, args.jobs, args.debug_info), "tree")))
    shim = LOAD / link(fixed_random(args.cxx), "fixed_random.so")

    # The runs are independent: up to --jobs at once.
    runs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for profile in profiles:
            text = link(configuration(args.size_mb, args.seed, profile), f"{profile}.txt")
            for label, module in builds:
                name = ("ref" if label != tree_label else "tree") + ("-g" if args.debug_info else "")
                out = WORK / "out" / f"{profile}-{name}.callgrind"
                runs[profile, label] = pool.submit(count, module, text, args.calls, out, shim)
        print(f"counting {len(runs)} runs under callgrind ...", file=sys.stderr, flush=True)
        results = {key: future.result() for key, future in runs.items()}

    print(f"LTM(text), instructions per call (callgrind; the last of {args.calls} calls in one process), "
          f"gen_config.py --size-mb {args.size_mb:g} --seed {args.seed}")
    labels = [label for label, _ in builds]
    header = f"{'profile':<9}" + "".join(f"{label:>20}" for label in labels) + ("   ratio" if args.ref else "")
    print(header)
    print("-" * len(header))
    for profile in profiles:
        counts = [results[profile, label][0][-1] for label in labels]
        line = f"{profile:<9}" + "".join(f"{c:>20,}" for c in counts)
        if args.ref:
            line += f"  {counts[1] / counts[0]:6.4f}"
        print(line)
    if args.calls > 1:
        for profile in profiles:
            for label in labels:
                print(f"  {profile} {label}: calls {', '.join(f'{c:,}' for c in results[profile, label][0])}")
    if args.ref and (args.functions > 0 or args.files > 0):
        for profile in profiles:
            ref_costs = own_costs(results[profile, labels[0]][1])
            tree_costs = own_costs(results[profile, labels[1]][1])
            for what, n, index in (("function", args.functions, 0), ("source file", args.files, 1)):
                if n <= 0:
                    continue
                print(f"\n{profile}: instructions by {what}, {labels[0]} -> {labels[1]} (the {n} largest differences)")
                print(f"{'change':>12} {labels[0][:12]:>13} {'tree':>13}  {what}")
                for delta, a, b, name in differences(ref_costs[index], tree_costs[index], n):
                    print(f"{delta:>+12,} {a:>13,} {b:>13,}  {short(name)}")


if __name__ == "__main__":
    main()
