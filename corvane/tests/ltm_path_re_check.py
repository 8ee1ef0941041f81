#!/usr/bin/env python3
"""Checks the hand-written object-path matcher against Python's re.

Runs the library's own pattern text through `re` and compares the captures
with those of the matcher (the probe program given as the argument) on a
fixed list of paths and on seeded random strings. Two differences between the
engines are taken care of here: Python's `$` also matches before a final line
feed (the matcher's anchor does not), so the check uses `\\Z`; and Python's
`\\s` also takes U+001C..U+001F, which are not Unicode White_Space, so the
generated strings leave them out.
"""
import random
import re
import subprocess
import sys

FIXED = [
    "/Common/pool1", "pool1", "Common/pool1", "/Common/10.0.0.1:80", "/Common/10.0.0.1%2:80",
    "10.1.1.1%10", "a%1:", "/Common/vs:http", "/P/n:0080", "/Common/1.2.3.4:99999", "/P/n:+80",
    "vs:80:90", "name:", "/Common/a/b", "p/q/r/s", "/Common/Common/x", "/Common/", "/Common/pool%abc",
    "/p/n%1%2", "/Common/2001:db8::1", "/Common//x", "ab:cd/ef", "name::80", "", "/", ":80", "%1",
    "::1", "//Common//pool", "a b", "\\a", "p\n", "p", "/P/n:\u0663", "a%1::", "a%1::x", "a///b",
    "a//b", "%", "a%", "a%\u0663\u0664:x", "\u00a0a", "a\u00a0", "/\u00e9/\u00e9\u0301",
]

ALPHABET = (
    ["/"] * 6 + [":"] * 4 + ["%"] * 3 + ["\\"] + list("0123456789") * 2 + list("abCz._+-")
    + [" ", "\t", "\n", "\r", "\x0b", "\x0c", "\x85", "\xa0", "\u2003", "\u3000", "\u1680"]
    + ["\u0663", "\uff11", "\U0001d7ce", "\u00b2", "\u00e9", "\u0301", "\u200b", "\x00", "\U0001f600"]
)
TOKENS = ["/", "//", ":", "%", "Common", "p", "10.0.0.1", "80", "0", "%2", ":443", "https", "\u0663"]


def random_paths(rng, count):
    for _ in range(count):
        if rng.random() < 0.5:
            yield "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 12)))
        else:
            yield "".join(rng.choice(TOKENS + ALPHABET) for _ in range(rng.randint(1, 7)))


def expected(regex, text):
    m = regex.match(text)
    if m is None:
        return "-"
    fields = []
    for group in ("partition", "name", "rd", "port", "svc"):
        value = m.group(group)
        fields.append("-" if value is None else "." + value.encode("utf-8").hex())
    return " ".join(fields)


def main():
    probe = sys.argv[1]
    pattern = subprocess.run([probe, "--pattern"], check=True, capture_output=True, text=True).stdout.rstrip("\n")
    assert len(pattern) == 132 and pattern.endswith("$"), pattern
    regex = re.compile(pattern[:-1] + r"\Z")

    paths = FIXED + list(random_paths(random.Random(20240611), 40000))
    stdin = "".join(p.encode("utf-8").hex() + "\n" for p in paths)
    out = subprocess.run([probe], input=stdin, check=True, capture_output=True, text=True).stdout.splitlines()
    assert len(out) == len(paths), (len(out), len(paths))

    failures = [(p, want, got) for p, got in zip(paths, out) if (want := expected(regex, p)) != got]
    for p, want, got in failures[:20]:
        print(f"{p!r}: re gives {want}, matcher gives {got}")
    matched = sum(1 for line in out if line != "-")
    print(f"{len(paths)} paths, {matched} matching, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
