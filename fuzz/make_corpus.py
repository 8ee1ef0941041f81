#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz harness: the example configurations
(whole, split into blocks, and the paths and destinations inside them), a small
generated configuration, the hostile shapes of the benchmarks (a repeat count
and a unit, as the differential harness reads them, and the unit repeated),
the text literals of the C++ and Python tests, each sent to the harness of the
parser it tests, and for the work harness the hostile shapes, the hostile
families of corvane/tests/work/counted.hpp and random heads, units and tails
from the grammar's tokens, each as a mode byte and its pieces (see
fuzz_work.cpp).

usage: make_corpus.py OUTDIR
"""
import ast
import hashlib
import pathlib
import random
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Block header -> harness.
HEADERS = [
    ("ltm virtual ", "virtual"),
    ("ltm pool ", "pool"),
    ("ltm snatpool ", "snat_pool"),
    ("ltm data-group internal ", "data_group"),
    ("auth partition ", "partition"),
]

# Test file stem -> harnesses its literals seed.
TEST_FILES = {
    "virtual": ["virtual"],
    "vs": ["virtual"],
    "pool": ["pool", "pool_member"],
    "partition": ["partition"],
    "snat_pool": ["snat_pool"],
    "data_group": ["data_group"],
    "ltm": ["ltm"],
    "ltm_differential": ["ltm"],
    "robustness": ["ltm", "virtual", "pool"],
    "hostile": ["ltm"],
    "grammar": ["ltm", "virtual"],
    "ltm_path": ["ltm_path"],
    "destination": ["destination"],
    "json_reader": ["json_reader"],
    "yaml_reader": ["yaml_reader"],
    "toml_reader": ["toml_reader"],
    "json_writer": ["json_reader"],
    "yaml_writer": ["yaml_reader"],
    "toml_writer": ["toml_reader"],
    "toml_parser": ["toml_reader"],
    "yaml_events": ["yaml_reader"],
    "from_json": ["json_reader"],
    "from_yaml": ["yaml_reader"],
    "from_toml": ["toml_reader"],
}

# Harnesses that take the seeds of another as well.
SAME_SEEDS = {"ltm": ["ltm_differential", "work"]}

# The reader harnesses take the record type from the first byte, in this
# order (see fuzz/reader_fuzz.hpp).
READER_TYPES = ["LTM", "Virtual", "Pool", "PoolMember", "MemberFqdn", "partition", "DataGroup", "SnatPool",
                "Profile", "Snat"]
READERS = {"json_reader": "to_json", "yaml_reader": "to_yaml", "toml_reader": "to_toml"}


class Corpus:
    def __init__(self, out):
        self.out = pathlib.Path(out)
        self.count = {}

    def add(self, harness, text, kind=None):
        for other in SAME_SEEDS.get(harness, []):
            self.add(other, text, kind)
        self.add_only(harness, text, kind)

    def add_only(self, harness, text, kind=None):
        """The seed for this harness alone."""
        data = text.encode("utf-8", "surrogatepass") if isinstance(text, str) else text
        if not data or len(data) > 1 << 20:
            return
        if harness in READERS:
            if kind is None:  # a test text of unknown type: try it as each
                for k in range(len(READER_TYPES)):
                    self.add(harness, data, k)
                return
            data = bytes([kind]) + data
        d = self.out / harness
        d.mkdir(parents=True, exist_ok=True)
        f = d / hashlib.sha1(data).hexdigest()
        if not f.exists():
            f.write_bytes(data)
            self.count[harness] = self.count.get(harness, 0) + 1


def top_level_blocks(text):
    """(header line, block text) for each block that starts in column 0."""
    lines = text.splitlines(keepends=True)
    i = 0
    while i < len(lines):
        line = lines[i]
        if line[:1].isalpha() and line.rstrip().endswith("{"):
            depth, j = 0, i
            while j < len(lines):
                depth += lines[j].count("{") - lines[j].count("}")
                j += 1
                if depth <= 0:
                    break
            yield line, "".join(lines[i:j])
            i = j
        else:
            i += 1


def member_blocks(pool_text):
    """Member blocks inside a pool's "members { }" block, and member names."""
    out = []
    lines = pool_text.splitlines(keepends=True)
    inside, depth, start = False, 0, None
    for k, line in enumerate(lines):
        s = line.strip()
        if not inside:
            if s.startswith("members {"):
                inside, depth = True, 1
            continue
        before = depth
        depth += line.count("{") - line.count("}")
        if before == 1 and depth >= 2:
            start = k
        if start is not None and depth == 1:
            out.append("".join(lines[start:k + 1]))
            start = None
        if depth <= 0:
            inside = False
    return out


def seed_config(corpus, text):
    corpus.add("ltm", text)
    # The line ends and blanks that the top level must treat alike.
    for old, new in (("\n", "\r\n"), ("\n", "\r"), ("\n", " \t\n"), ("    ", "\t")):
        corpus.add("ltm", text.replace(old, new))
    for header, block in top_level_blocks(text):
        for prefix, harness in HEADERS:
            if header.startswith(prefix):
                corpus.add(harness, block)
                name = header[len(prefix):].rstrip().rstrip("{").strip()
                corpus.add("ltm_path", name)
                if harness == "pool":
                    for m in member_blocks(block):
                        corpus.add("pool_member", m)
                        member = m.strip().split(" ", 1)[0].split("{", 1)[0]
                        corpus.add("ltm_path", member)
                        corpus.add("destination", member)
        for line in block.splitlines():
            words = line.split()
            if len(words) == 2 and words[0] in ("destination", "pool", "source", "address"):
                corpus.add("ltm_path", words[1])
                corpus.add("destination", words[1])


def seed_written(corpus, text):
    """The records of a configuration as the writers give them, when the
    installed module has them."""
    try:
        import vantrel
    except ImportError:
        return
    ltm = vantrel.LTM(text)
    records = [ltm] + list(ltm.partitions) + list(ltm.virtual_servers) + list(ltm.pools) + \
        list(ltm.snat_pools) + list(ltm.data_groups)
    for v in ltm.virtual_servers:
        records += [v.snat] + list(v.profiles)
    for p in ltm.pools:
        records += list(p.members) + [m.fqdn for m in p.members]
    for rec in records:
        name = type(rec).__name__
        if name not in READER_TYPES:
            continue
        for harness, method in READERS.items():
            try:
                corpus.add(harness, getattr(rec, method)(), READER_TYPES.index(name))
            except (AttributeError, RuntimeError, NotImplementedError):
                pass


# The work harness's input: a mode byte, then head, unit, tail, fill and end
# split at 0xFF bytes; the mode's bits: each parser's own head first, the
# unit and fill on one line, the larger sizes (fuzz_work.cpp).
WORK_SEPARATOR = b"\xff"
OWN_HEAD, ONE_LINE, LARGE = 1, 2, 4


def work_input(mode, head, unit, tail="", fill="", end=""):
    parts = [head, unit, tail] + ([fill, end] if fill or end else [])
    return bytes([mode]) + WORK_SEPARATOR.join(p.encode("utf-8", "surrogatepass") if isinstance(p, str) else p
                                               for p in parts)


def import_hostile():
    sys.path.insert(0, str(ROOT / "bench"))
    try:
        import hostile
        return hostile
    except ImportError:
        return None
    finally:
        sys.path.pop(0)


def seed_hostile(corpus):
    """The hostile shapes: for the differential harness a repeat count (first
    byte) and the unit, for the whole-configuration harness the unit
    repeated, for the work harness the shape's pieces (a top-level shape read
    inside every object too)."""
    hostile = import_hostile()
    if hostile is None:
        return
    for shape in hostile.shapes():
        corpus.add_only("ltm_differential", bytes([20]) + (shape.head + shape.unit + shape.tail).encode())
        corpus.add_only("ltm", shape.text(2000))
        mode = 0 if shape.head else OWN_HEAD
        if shape.fill:
            corpus.add_only("work", work_input(mode, shape.head, shape.unit, shape.tail, shape.fill, "\n"))
        else:
            corpus.add_only("work", work_input(mode, shape.head, shape.unit, shape.tail))


def counted_families():
    """(name, head, unit, tail, fill, end) of each family of counted.hpp, as
    bytes: its literals are C++ byte strings."""
    path = ROOT / "corvane" / "tests" / "work" / "counted.hpp"
    text = path.read_text(encoding="latin-1") if path.exists() else ""
    start = text.find("families()")
    if start < 0:
        return []
    body = text[text.find("all = {", start) + len("all = {"):]
    out, depth, entry = [], 0, None
    i = 0
    while i < len(body) and depth >= 0:
        c = body[i]
        if body.startswith("//", i):
            i = body.find("\n", i)
            continue
        if c == '"':  # skip the literal: its braces are not the list's
            j = i + 1
            while body[j] != '"':
                j += 2 if body[j] == "\\" else 1
            i = j + 1
            continue
        if c == "{":
            depth += 1
            if depth == 1:
                entry = i + 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                fields = cpp_literals(body[entry:i])
                out.append([f.encode("latin-1", "replace") for f in fields])
        i += 1
    # The end (a newline unless given) follows only a fill.
    return [f[:5] + [(f[5] if len(f) == 6 else b"\n") if f[4] else b""] for f in out if len(f) in (5, 6)]


def seed_families(corpus):
    """The hostile families, read by every parser after its own head, at both
    sizes."""
    for _name, head, unit, tail, fill, end in counted_families():
        for mode in (OWN_HEAD, OWN_HEAD | LARGE):
            corpus.add_only("work", work_input(mode, head, unit, tail, fill, end))


def seed_pieces(corpus, count=300, seed=26):
    """Heads, units and tails drawn from the grammar's tokens: heads that open
    an object or a block in it, units of a few keywords and braces, tails
    that close or leave open; a quarter with a fill after the tail."""
    hostile = import_hostile()
    if hostile is None:
        return
    rng = random.Random(seed)
    heads = [head for _place, head, _reader in hostile.PLACES]
    inner = sorted({i for blocks in hostile.INNER.values() for i in blocks})
    tails = ["", "}", "}\n", "\n}\n", "{", "x", "\n", '"']
    fills = [" ", "x", "\t", "{", "}", '"', "a b ", "\n"]
    ends = ["\n", "}\n", "\n}\n", " { }\n"]
    for _ in range(count):
        head = rng.choice(heads)
        if rng.random() < 0.3:
            head += rng.choice(inner) + rng.choice(["\n", " "])
        unit = "".join((rng.choice(hostile.KEYWORDS) if rng.random() < 0.5 else rng.choice(hostile.PUNCTUATION))
                       + rng.choice(hostile.SEPARATORS) for _ in range(rng.randint(1, 4)))
        mode = rng.choice([0, 0, OWN_HEAD, ONE_LINE, OWN_HEAD | ONE_LINE, LARGE])
        if rng.random() < 0.25:
            corpus.add_only("work", work_input(mode, head, unit, rng.choice(tails), rng.choice(fills),
                                               rng.choice(ends)))
        else:
            corpus.add_only("work", work_input(mode, head, unit, rng.choice(tails)))


def cpp_literals(text):
    """Adjacent C++ string literals joined, escapes resolved."""
    out, i, n = [], 0, len(text)
    current = None
    simple = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "a": "\a",
              "b": "\b", "f": "\f", "v": "\v", "?": "?"}
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            i = text.find("*/", i)
            i = n if i < 0 else i + 2
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        m = re.match(r'(?:u8)?R"([^(\s]*)\(', text[i:i + 40])
        if m:
            end = text.find(")" + m.group(1) + '"', i + m.end())
            if end < 0:
                break
            piece = text[i + m.end():end]
            current = (current or "") + piece
            i = end + len(m.group(1)) + 2
            continue
        if c == '"' or text.startswith('u8"', i):
            i += 1 if c == '"' else 3
            piece = []
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    e = text[i + 1]
                    if e in simple:
                        piece.append(simple[e])
                        i += 2
                    elif e == "x":
                        m = re.match(r"[0-9a-fA-F]+", text[i + 2:])
                        piece.append(chr(int(m.group(0), 16)) if m else "x")
                        i += 2 + (len(m.group(0)) if m else 0)
                    elif e in "uU":
                        k = 4 if e == "u" else 8
                        piece.append(chr(int(text[i + 2:i + 2 + k], 16)))
                        i += 2 + k
                    elif e in "01234567":
                        m = re.match(r"[0-7]{1,3}", text[i + 1:])
                        piece.append(chr(int(m.group(0), 8)))
                        i += 1 + len(m.group(0))
                    else:
                        piece.append(e)
                        i += 2
                else:
                    piece.append(text[i])
                    i += 1
            i += 1
            current = (current or "") + "".join(piece)
            continue
        if not c.isspace() and current is not None:
            out.append(current)
            current = None
        i += 1
    if current is not None:
        out.append(current)
    return out


def py_literals(text):
    try:
        tree = ast.parse(text)
    except SyntaxError:
        return []
    return [n.value for n in ast.walk(tree) if isinstance(n, ast.Constant) and isinstance(n.value, (str, bytes))]


def test_stem(path):
    stem = path.stem
    stem = stem[len("test_"):] if stem.startswith("test_") else stem
    return stem[: -len("_test")] if stem.endswith("_test") else stem


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    corpus = Corpus(sys.argv[1])
    for conf in sorted((ROOT / "examples").glob("*.conf")):
        seed_config(corpus, conf.read_text())
        seed_written(corpus, conf.read_text())
    gen = ROOT / "bench" / "gen_config.py"
    if gen.exists():
        r = subprocess.run([sys.executable, str(gen), "--size-mb", "0.02", "--seed", "7"],
                           capture_output=True, text=True, check=False)
        if r.returncode == 0:
            seed_config(corpus, r.stdout)
    seed_hostile(corpus)
    seed_families(corpus)
    seed_pieces(corpus)
    tests = sorted((ROOT / "corvane" / "tests").glob("*_test.cpp"))
    tests += sorted((ROOT / "src" / "formats" / "tests").glob("*_test.cpp"))
    tests += sorted((ROOT / "tests").glob("test_*.py"))
    for path in tests:
        harnesses = TEST_FILES.get(test_stem(path))
        if not harnesses:
            continue
        text = path.read_text()
        literals = py_literals(text) if path.suffix == ".py" else cpp_literals(text)
        for lit in literals:
            if len(lit) >= 2:
                for h in harnesses:
                    corpus.add(h, lit)
    for h, n in sorted(corpus.count.items()):
        print(f"  seeds {h}: {n} new")


if __name__ == "__main__":
    main()
