"""Shared set-up: which build of the module is under test, sample texts, the
classes reached only through instances, and what several test files use:
records as plain data, every record of a configuration, the leak check and
the fixture over the three readers."""
import ctypes
import ctypes.util
import gc
import os
import pathlib
import sys
import tracemalloc

import pytest

import vantrel

# `make test-asan` points this at the sanitizer build; make sure that is the
# module we import, not an installed copy.
_MODULE_DIR = os.environ.get("VANTREL_TEST_MODULE_DIR")
if _MODULE_DIR:
    _expected = pathlib.Path(_MODULE_DIR).resolve()
    _actual = pathlib.Path(vantrel.__file__).resolve().parent
    if _actual != _expected:
        raise RuntimeError(f"testing {vantrel.__file__}, expected the module from {_expected}")

# The sanitizer build is slow; repetition counts shrink there.
SANITIZED = bool(_MODULE_DIR)

VIRTUAL_TEXT = """ltm virtual /Common/vs_web {
    destination /Common/10.0.0.1:443
    ip-protocol tcp
    mask 255.255.255.255
    persist {
        cookie {
            default yes
        }
    }
    pool /Common/web_pool
    profiles {
        /Common/http { }
        /Common/clientssl {
            context clientside
        }
    }
    rules {
        /Common/redirect
    }
    source-address-translation {
        type automap
    }
    vlans {
        /Common/external
    }
    vlans-enabled
}
"""

POOL_TEXT = """ltm pool /Common/web_pool {
    members {
        /Common/10.1.1.1:80 {
            address 10.1.1.1
        }
        /Common/10.1.1.2:80 {
            address 10.1.1.2
            ratio 3
        }
    }
    monitor /Common/http
}
"""

LTM_TEXT = (
    "auth partition Tenant {\n    default-route-domain 5\n    description \"tenant\"\n}\n"
    + VIRTUAL_TEXT
    + POOL_TEXT
    + "ltm snatpool /Common/sp {\n    members {\n        /Common/10.2.0.1\n        /Common/10.2.0.2\n    }\n}\n"
    + "ltm data-group internal /Common/dg {\n    records {\n        a {\n            data 1\n        }\n    }\n"
    + "    type string\n}\n"
)


@pytest.fixture
def virtual():
    return vantrel.Virtual(VIRTUAL_TEXT)


@pytest.fixture
def pool():
    return vantrel.Pool(POOL_TEXT)


@pytest.fixture
def ltm():
    return vantrel.LTM(LTM_TEXT)


@pytest.fixture
def profile(virtual):
    return virtual.profiles[1]


@pytest.fixture
def persistence(virtual):
    return virtual.persist


@pytest.fixture
def data_group(ltm):
    return ltm.data_groups[0]



# ---- shared by several test files ------------------------------------------------

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLE = ROOT / "examples" / "datacenter.conf"

# Classes the module does not export: reached through instances.
_virtual = vantrel.Virtual(VIRTUAL_TEXT)
Profile = type(_virtual.profiles[0])
Persistence = type(_virtual.persist)
DataGroup = type(vantrel.LTM(LTM_TEXT).data_groups[0])
# Every class with conversion methods (all but Persistence).
RECORD_CLASSES = [vantrel.LTM, vantrel.partition, vantrel.Pool, vantrel.PoolMember, vantrel.MemberFqdn,
                  vantrel.SnatPool, DataGroup, vantrel.Virtual, Profile, vantrel.Snat]


def readable_attributes(obj):
    """The attributes Python can read (a pool's partition can only be assigned)."""
    for name, descr in vars(type(obj)).items():
        if type(descr).__name__ == "getset_descriptor" and not (isinstance(obj, vantrel.Pool) and name == "partition"):
            yield name


def state(value):
    """Everything readable from a value, nested records included, as plain data."""
    if isinstance(value, vantrel.LtmPath):
        return ("path", value.val())
    if isinstance(value, (list, tuple)):
        return type(value)(state(v) for v in value)
    if isinstance(value, dict):
        return {k: state(v) for k, v in value.items()}
    if type(value) in RECORD_CLASSES or type(value) is Persistence:
        return {name: state(getattr(value, name)) for name in readable_attributes(value)}
    return value


def all_records(ltm):
    """(id, object) for the LTM and every record in it, nested ones included."""
    yield "LTM", ltm
    for i, p in enumerate(ltm.partitions):
        yield f"partition {i}", p
    for i, v in enumerate(ltm.virtual_servers):
        yield f"virtual {i}", v
        yield f"virtual {i} snat", v.snat
        for j, p in enumerate(v.profiles):
            yield f"virtual {i} profile {j}", p
    for i, p in enumerate(ltm.pools):
        yield f"pool {i}", p
        for j, m in enumerate(p.members):
            yield f"pool {i} member {j}", m
            yield f"pool {i} member {j} fqdn", m.fqdn
    for i, s in enumerate(ltm.snat_pools):
        yield f"snat pool {i}", s
    for i, d in enumerate(ltm.data_groups):
        yield f"data group {i}", d


def awkward(text):
    """`text` followed by what the text formats must quote or escape: quotes, a
    backslash, an apostrophe, a tab, line ends (U+2028 too), non-ASCII, ESC and
    a comment sign."""
    return text + " \"q\" C:\\dir it's\ttab\nline \u00e9 \x1b \u2028 #"


def round_trip_samples():
    """One object of each record class, holding awkward text and values that a
    reader could take for something other than text."""
    v = vantrel.Virtual(VIRTUAL_TEXT)
    v.description = awkward("desc")
    v.creation_time = ""
    v.last_modified_time = "null"
    v.policies = [("/Common/pol", ["a", "b"]), ("/Common/empty", [])]
    v.rules = ["~", "true", "5", "- x", "a: b", "", " lead"]
    ltm = vantrel.LTM(LTM_TEXT)
    pool = vantrel.Pool(POOL_TEXT)
    pool.description = awkward("pool")
    member = pool.members[1]
    member.fqdn = vantrel.MemberFqdn("node.example")
    group = DataGroup("/Common/dg", "string")
    group.records = {"10.0.0.0/8": "", "k": awkward("v"), "": "empty key", "null": "~"}
    return {
        "Virtual": v, "Profile": v.profiles[1], "Snat": v.snat, "Pool": pool, "PoolMember": member,
        "MemberFqdn": member.fqdn, "partition": ltm.partitions[0], "DataGroup": group,
        "SnatPool": ltm.snat_pools[0], "LTM": ltm,
    }

# ---- leak check ------------------------------------------------------------------

_libc = ctypes.CDLL(ctypes.util.find_library("c"))


class _MallInfo2(ctypes.Structure):
    _fields_ = [(n, ctypes.c_size_t) for n in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks",
                                                "fsmblks", "uordblks", "fordblks", "keepcost")]


def c_heap_in_use():
    """Bytes in use on the C heap (where the records live), or None where it cannot be told."""
    if SANITIZED or not hasattr(_libc, "mallinfo2"):
        return None
    _libc.mallinfo2.restype = _MallInfo2
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


# The sanitizer build is slow: fewer repetitions there.
LEAK_REPEAT = 2_000 if SANITIZED else 20_000
# Allowances over all repetitions: far below one leaked byte per call.
TRACED_LIMIT = 16 * 1024
HEAP_LIMIT = 64 * 1024


def assert_flat(op, watched=(), repeat=LEAK_REPEAT, warmup=100):
    """After `warmup` runs, `op` run `repeat` times leaves the reference counts
    of `watched`, traced Python memory, Python's allocated blocks and the C
    heap where they were."""
    for _ in range(warmup):
        op()
    gc.collect()
    counts = [sys.getrefcount(w) for w in watched]
    blocks = sys.getallocatedblocks()
    heap = c_heap_in_use()

    tracemalloc.start()
    try:
        for _ in range(repeat):
            op()
        traced, _ = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    gc.collect()

    assert [sys.getrefcount(w) for w in watched] == counts
    assert traced < TRACED_LIMIT, f"{traced} bytes kept after {repeat} runs"
    assert sys.getallocatedblocks() - blocks < 100
    if heap is not None:
        assert c_heap_in_use() - heap < HEAP_LIMIT


# ---- the three readers -----------------------------------------------------------

class Format:
    """One text format: its writer and reader methods by name."""

    def __init__(self, name):
        self.name = name
        # Built once: a leak check must not count method names made per call.
        self._to, self._from = sys.intern("to_" + name), sys.intern("from_" + name)

    def write(self, obj):
        return getattr(obj, self._to)()

    def read(self, cls, text):
        return getattr(cls, self._from)(text)

    def __repr__(self):
        return self.name


@pytest.fixture(params=["json", "yaml", "toml"])
def text_format(request):
    """Each of JSON, YAML and TOML in turn, for what holds in all three."""
    return Format(request.param)
