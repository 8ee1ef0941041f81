"""The README's usage examples run, and print what their comments say.

Every ```python block under "## Usage" runs, in order, in one namespace. Each
call of `print` in them must run exactly once and say what it prints:
- `print(...)    # text`, a comment on the print's last line: it prints the one
  line `text`;
- otherwise the comment lines right below the print, each less its `#` and one
  space, are the lines it prints, in order.
The printed text is compared without its trailing line ends. An expected line
ending in `...` matches any printed line that starts with the text before the
`...`; a last expected line that is only `...` stands for whatever lines follow.
"""
import ast
import builtins
import io
import pathlib
import sys
import tokenize

import pytest

README = pathlib.Path(__file__).resolve().parent.parent / "README.md"


def usage_blocks(text):
    """(first line number, code) of each python block under "## Usage" in `text`."""
    lines = text.split("\n")
    blocks, in_usage, start = [], False, None
    for number, line in enumerate(lines, 1):
        if start is not None:
            if line == "```":
                blocks.append((start, "\n".join(lines[start - 1:number - 1])))
                start = None
        elif line.startswith("## "):
            in_usage = line == "## Usage"
        elif in_usage and line == "```python":
            start = number + 1
    return blocks


def padded(start, code):
    # Line numbers, in tracebacks too, are those of the README.
    return "\n" * (start - 1) + code


def uncomment(line):
    line = line.lstrip()[1:]
    return line[1:] if line.startswith(" ") else line


def expectations(blocks):
    """(line of the print, its source, the lines it should print) for each print."""
    found = []
    for start, code in blocks:
        source = padded(start, code)
        lines = source.split("\n")
        comments = {tok.start[0]: tok.string for tok in tokenize.generate_tokens(io.StringIO(source).readline)
                    if tok.type == tokenize.COMMENT}
        for node in ast.walk(ast.parse(source)):
            if not (isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and node.func.id == "print"):
                continue
            end = node.end_lineno
            if end in comments:
                expected = [uncomment(comments[end])]
            else:
                expected = []
                while end < len(lines) and lines[end].lstrip().startswith("#"):
                    expected.append(uncomment(lines[end]))
                    end += 1
            found.append((node.lineno, ast.get_source_segment(source, node), expected))
    return sorted(found)


def run(blocks, path):
    """Runs the blocks; returns what each print printed, by line."""
    out = {}

    def recording_print(*args, **kwargs):
        kwargs.pop("file", None)
        text = io.StringIO()
        builtins.print(*args, file=text, **kwargs)
        out.setdefault(sys._getframe(1).f_lineno, []).append(text.getvalue())

    namespace = {"print": recording_print, "__name__": "readme"}
    for start, code in blocks:
        exec(compile(padded(start, code), path, "exec"), namespace)
    return out


def mismatch(source, expected, calls):
    """What is wrong with a print that printed `calls`, or None."""
    if not expected:
        return f"{source}: no comment says what it prints"
    if len(calls) != 1:
        return f"{source}: ran {len(calls)} times, not once"
    got = calls[0].rstrip("\n").split("\n")
    if expected[-1] == "...":
        expected = expected[:-1]
        got = got[:len(expected)]
    if len(got) != len(expected):
        return f"{source}: printed {len(got)} lines, the comment shows {len(expected)}: {got}"
    for want, have in zip(expected, got):
        if not (have.startswith(want[:-3]) if want.endswith("...") else have == want):
            return f"{source}: printed {have!r}, the comment says {want!r}"
    return None


BLOCKS = usage_blocks(README.read_text(encoding="utf-8"))
EXPECTATIONS = expectations(BLOCKS)


@pytest.fixture(scope="module")
def printed():
    return run(BLOCKS, str(README))


def test_usage_has_examples():
    # Guards against a renamed heading or fence leaving the test below empty.
    assert BLOCKS and EXPECTATIONS


@pytest.mark.parametrize("line,source,expected", EXPECTATIONS, ids=[f"README line {e[0]}" for e in EXPECTATIONS])
def test_usage_prints_what_the_readme_says(printed, line, source, expected):
    error = mismatch(source, expected, printed.get(line, []))
    assert error is None, error


# A small README of its own for the rule: each example holds one print.
SAMPLE_HEAD = "# x\n\n## Usage\n\n```python\n"


@pytest.mark.parametrize(
    "example,error",
    [
        ("print('a')    # a", None),
        ("print('a\\nb\\n')\n# a\n# b", None),
        ("print('abc', 'def')    # abc...", None),
        ("print('abcdef\\nx\\ny')\n# abc...\n# ...", None),
        ("print('a\\nb')\n# a\n#\n# b", "print('a\\nb'): printed 2 lines, the comment shows 3: ['a', 'b']"),
        ("print('a')    # b", "print('a'): printed 'a', the comment says 'b'"),
        ("print('a', 'b')    # a  b", "print('a', 'b'): printed 'a b', the comment says 'a  b'"),
        ("print('x a')    # a...", "print('x a'): printed 'x a', the comment says 'a...'"),
        ("print('a\\nb')\n# a", "print('a\\nb'): printed 2 lines, the comment shows 1: ['a', 'b']"),
        ("print('a')\n# a\n# b", "print('a'): printed 1 lines, the comment shows 2: ['a']"),
        ("print('a')\n\n# a", "print('a'): no comment says what it prints"),
        ("for _ in range(2):\n    print('a')    # a", "print('a'): ran 2 times, not once"),
        ("if False:\n    print('a')    # a", "print('a'): ran 0 times, not once"),
    ],
    ids=["inline", "lines", "inline-prefix", "rest-left-out", "blank-comment-line", "inline-differs",
         "spacing-differs", "prefix-differs", "line-missing", "line-extra", "no-comment", "runs-twice", "never-runs"],
)
def test_rule(example, error):
    blocks = usage_blocks(SAMPLE_HEAD + example + "\n```\n\n## Next\n\n```python\nprint('not run')\n```\n")
    (line, source, expected), = expectations(blocks)
    assert mismatch(source, expected, run(blocks, "sample").get(line, [])) == error
