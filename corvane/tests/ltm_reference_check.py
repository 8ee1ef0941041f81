#!/usr/bin/env python3
"""Compares the whole-configuration parser with the reference on generated
configurations.

Writes texts from bench/gen_config.py (each profile it has, small sizes,
several seeds) with line-ending and white-space variants, and the hostile
shapes of bench/hostile.py (short units repeated, long lines among them, at
sizes where the reference, which reads them in quadratic time, is still quick),
to a temporary directory, and runs the comparison probe given as the argument
on them: every text must give the same records, rest and error under both
parsers.

usage: ltm_reference_check.py PROBE
"""
import pathlib
import random
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
GEN = ROOT / "bench" / "gen_config.py"
HOSTILE_SIZES = (300, 4000, 20000)
SIZES_MB = (0.005, 0.05, 0.3)
SEEDS = (1, 2, 3)


def profiles():
    """The generator's profiles: the default, and "real" where it has one."""
    usage = subprocess.run([sys.executable, str(GEN), "--help"], capture_output=True, text=True,
                           check=True).stdout
    return [None, "real"] if "--profile" in usage else [None]


def generate(size_mb, seed, profile):
    cmd = [sys.executable, str(GEN), "--size-mb", str(size_mb), "--seed", str(seed)]
    if profile:
        cmd += ["--profile", profile]
    return subprocess.run(cmd, capture_output=True, check=True).stdout


def mixed_line_ends(text, rng):
    ends = [b"\n", b"\r\n", b"\r", b"\n\n", b" \n", b"\t\r\n"]
    return b"".join(line + rng.choice(ends) for line in text.split(b"\n"))


def hostile_texts():
    """(name, bytes) for each hostile shape at each of HOSTILE_SIZES."""
    sys.path.insert(0, str(ROOT / "bench"))
    try:
        import hostile
    finally:
        sys.path.pop(0)
    for i, shape in enumerate(hostile.shapes()):
        # Long lines are many: the reference, quadratic on them, reads them
        # at the two smaller sizes.
        for size in HOSTILE_SIZES[:2] if shape.name.startswith("line ") else HOSTILE_SIZES:
            yield f"hostile-{i}-{size}", shape.text(size).encode()


def variants(text, seed):
    rng = random.Random(seed)
    lines = text.split(b"\n")
    cut = rng.randrange(len(text) + 1)
    return {
        "lf": text,
        "crlf": text.replace(b"\n", b"\r\n"),
        "cr": text.replace(b"\n", b"\r"),
        "trailing-blanks": text.replace(b"\n", b"  \n"),
        "trailing-tabs": text.replace(b"\n", b"\t \n"),
        "indent-tabs": b"\n".join(l.replace(b"    ", b"\t") for l in lines),
        "blanks-as-tabs": text.replace(b" ", b"\t"),
        "mixed": mixed_line_ends(text, rng),
        "vertical-tab": text.replace(b"\n", b"\n\x0b"),
        "line-separator": text.replace(b"\n", "\u2028".encode()),
        "shuffled-lines": b"\n".join(rng.sample(lines, len(lines))),
        "cut": text[:cut],
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    probe = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for profile in profiles():
            for size in SIZES_MB:
                for seed in SEEDS:
                    text = generate(size, seed, profile)
                    for name, data in variants(text, seed).items():
                        f = pathlib.Path(tmp) / f"{profile or 'default'}-{size}mb-seed{seed}-{name}.conf"
                        f.write_bytes(data)
                        files.append(str(f))
        for name, data in hostile_texts():
            f = pathlib.Path(tmp) / f"{name}.conf"
            f.write_bytes(data)
            files.append(str(f))
        r = subprocess.run([probe] + files, capture_output=True, text=True, check=False)
        different = [line for line in r.stdout.splitlines() if not line.endswith(": same")]
        for line in different[:20]:
            print(line)
        print(f"{len(files)} texts compared, {len(different)} different")
        if r.returncode != 0 and not different:
            print(r.stderr)
        return 1 if r.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main())
