"""Running out of memory while the parser, a reader or a writer works ends the
call with MemoryError or the internal-failure exception, never the process,
and the exception says what happened."""
import json
import pathlib
import subprocess
import sys

import pytest

import vantrel
from conftest import SANITIZED

# ---- every point of failure, under an address-space limit ---------------------------
# Each case runs in a child interpreter, which forks once per step and lowers
# the address-space limit of the fork to a little above its current size, a
# little more at every step, until the operation succeeds. The forks start from
# the same state, so each step fails at a later point of the operation.

CHILD = r"""
import json, os, resource, sys
sys.path.insert(0, sys.argv[3])
import vantrel
from conftest import LTM_TEXT, DataGroup

kind, name = sys.argv[1], sys.argv[2]
STEPS = 48

def vm(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024

ltm = vantrel.LTM(LTM_TEXT * 3000)  # about 3 MB in each text format
if kind == "write":
    op = getattr(ltm, "to_" + name)
elif kind == "csv":
    # About 3 MB of CSV text, not ASCII, which is decoded once written; and
    # 10 MB of ASCII, written once into its str, more than the memory the
    # process holds free after the configuration above.
    if name == "partition":
        source = vantrel.partition('auth partition P {\n    description "' + "\u00e9" * 1_500_000 + '"\n}\n')
    else:
        source = vantrel.PoolMember("m" * 10_000_000)
    op = source.try_to_csv
elif kind == "parse":
    # A configuration, and a text that fills the parser's memo (unclosed
    # servers whose skipped blocks all end and fail where the memo must
    # remember it).
    text = {"config": LTM_TEXT * 3000,
            "hostile": "ltm virtual v {\nx { y }\nx { y }\nx { y }\n" * 200_000 + "{"}[name]
    op = lambda: vantrel.LTM(text)
else:
    fmt, cls_name = name.split("-")
    if cls_name == "LTM":
        cls, source = vantrel.LTM, ltm
    else:
        cls = DataGroup
        source = DataGroup("/Common/dg", "string")
        source.records = {f"key{i}": f"value {i}" for i in range(20_000)}
    text = getattr(source, "to_" + fmt)()
    read = getattr(cls, "from_" + fmt)
    op = lambda: read(text)

_, hard = resource.getrlimit(resource.RLIMIT_AS)
unlimited = (hard, hard)

def attempt(limit):
    caught = None
    if limit is not None:
        resource.setrlimit(resource.RLIMIT_AS, (limit, hard))
    try:
        op()
    except BaseException as e:
        caught = e
    finally:
        resource.setrlimit(resource.RLIMIT_AS, unlimited)
    if caught is None:
        return ["result", "", vm("VmPeak")]
    return [type(caught).__name__, str(caught), 0]

def run(limit):
    # One fork per step; the outcome comes back through a pipe, the exit
    # status tells whether the fork survived.
    sys.stdout.flush()
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        code = 3  # the harness itself failed
        try:
            os.close(r)
            os.write(w, json.dumps(attempt(limit)).encode())
            code = 0
        finally:
            os._exit(code)
    os.close(w)
    with os.fdopen(r, "rb") as f:
        data = f.read()
    _, status = os.waitpid(pid, 0)
    return status, json.loads(data) if data else None

base = vm("VmSize")
status, first = run(None)
assert status == 0 and first[0] == "result", (status, first)
need = max(first[2] - base, 1 << 20)
# A few small steps, where the first allocations fail, then even ones.
extras = [64 << 10, 256 << 10] + [need * k // STEPS for k in range(1, 2 * STEPS)]
report = []
for extra in extras:
    status, outcome = run(base + extra)
    report.append([extra, status, outcome])
    if status != 0 or outcome is None or outcome[0] == "result":
        break
print(json.dumps(report))
"""

# What the internal-failure exception may say when memory runs out.
ALLOCATION_FAILURES = {
    "failed to create a new LTM object",
    "failed to create a new DataGroup object",
    "out of memory: the written text could not be made a str",
    "failed to build a dict: out of memory",
}

CASES = [("read", f"{fmt}-{cls}") for fmt in ("json", "yaml", "toml") for cls in ("DataGroup", "LTM")]
CASES += [("write", name) for name in ("json", "yaml", "toml", "dict")]
CASES += [("csv", name) for name in ("partition", "PoolMember")]
CASES += [("parse", name) for name in ("config", "hostile")]


# The sanitizer runtime reserves far more address space than any limit here.
@pytest.mark.skipif(SANITIZED, reason="an address-space limit cannot be set under the sanitizer")
@pytest.mark.parametrize("kind,name", CASES, ids=[f"{k}-{n}" for k, n in CASES])
def test_every_step_ends_in_a_result_or_an_exception(kind, name):
    tests_dir = str(pathlib.Path(__file__).resolve().parent)
    out = subprocess.run([sys.executable, "-c", CHILD, kind, name, tests_dir], capture_output=True, text=True,
                         timeout=120)
    assert out.returncode == 0, out.stderr
    report = json.loads(out.stdout)
    for extra, status, outcome in report:
        assert status == 0, f"the process ended with status {status} at {extra} bytes above its size: {out.stderr}"
        kind_of, message, _ = outcome
        if kind_of == "InternalFailure":
            assert message in ALLOCATION_FAILURES, f"at {extra} bytes"
        else:
            assert kind_of in ("result", "MemoryError"), f"{kind_of}: {message} at {extra} bytes"
    # The limit rose until the operation succeeded, through failing steps.
    assert report[-1][2][0] == "result"
    assert len(report) > 10


# ---- the result object cannot be allocated ------------------------------------------


@pytest.mark.parametrize("method,text", [
    ("to_json", "out of memory: the written text could not be made a str"),
    ("to_yaml", "out of memory: the written text could not be made a str"),
    ("to_toml", "out of memory: the written text could not be made a str"),
    ("to_dict", "failed to build a dict: out of memory"),
])
def test_a_result_that_cannot_be_allocated_is_named(ltm, method, text):
    # The first allocation is the result's: the text writers write into the
    # result str itself.
    error = _when_the_first_allocation_fails(getattr(ltm, method))
    assert type(error).__name__ == "InternalFailure"
    assert str(error) == text


def _when_the_first_allocation_fails(call):
    """What `call()` raises when the interpreter's first allocation from its
    start on fails."""
    testcapi = pytest.importorskip("_testcapi")
    with pytest.raises(BaseException) as info:
        testcapi.set_nomemory(0, 1)
        try:
            call()
        finally:
            testcapi.remove_mem_hooks()
    return info.value


# try_to_csv refuses a record that cannot be flat with ValueError; a CSV text
# that cannot be made a str is a MemoryError, not a refusal.
@pytest.mark.parametrize("make", [
    lambda: vantrel.partition('auth partition P {\n    description "d\u00e9j\u00e0 vu"\n}\n'),
    lambda: vantrel.PoolMember("/Common/10.0.0.1:80"),
], ids=["partition", "PoolMember"])
def test_a_csv_text_that_cannot_be_allocated_is_a_memory_error(make):
    write = make().try_to_csv
    assert write()  # the record can be flat
    assert type(_when_the_first_allocation_fails(write)) is MemoryError
