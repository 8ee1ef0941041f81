"""Hostile arguments and re-entrant use give exceptions, never a crash."""
import copy
import pickle
import random

import pytest

import vantrel
from vantrel import LTM, LtmPath, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

from conftest import LTM_TEXT, POOL_TEXT, VIRTUAL_TEXT


class Boom(Exception):
    pass


class Text(str):
    def __str__(self):
        raise Boom("__str__")

    def __hash__(self):
        raise Boom("__hash__")

    def __eq__(self, other):
        raise Boom("__eq__")


class RaisingIndex:
    def __index__(self):
        raise Boom("__index__")


class WrongIndex:
    def __index__(self):
        return "5"


class RaisingSequence:
    """A sequence whose second item raises."""

    def __len__(self):
        return 3

    def __getitem__(self, i):
        if i == 0:
            return "first"
        raise Boom("mid-iteration")


class RaisingLength(list):
    def __len__(self):
        raise Boom("__len__")


class Lying(list):
    """Claims a length its items do not have."""

    def __len__(self):
        return 10**9


def hostile_values():
    return [
        None, True, 0, -1, 2**64, -(2**100), 1.5, float("nan"), 1j,
        "", "text", Text("sub"), "\ud800", "a\x00b", "\U0010ffff" * 3, b"bytes", bytearray(b"x"),
        [], ["a"], ["a", 1], ("a", "b"), [("p", ["l"])], [("p",)], {}, {"k": "v"}, {1: 2}, {"a"}, range(3),
        (x for x in ["g"]), object(), RaisingIndex(), WrongIndex(), RaisingSequence(), RaisingLength(["a"]),
        Lying(["a"]), LtmPath("/Common/x"), Snat(), MemberFqdn("f"), PoolMember("m"), type, Virtual, Boom,
    ]


EXPECTED = (TypeError, ValueError, OverflowError, UnicodeEncodeError, AttributeError, RuntimeError, Boom)


def sample_objects():
    v = Virtual(VIRTUAL_TEXT)
    ltm = LTM(LTM_TEXT)
    return [
        v, v.profiles[0], v.persist, v.snat, Pool(POOL_TEXT), Pool(POOL_TEXT).members[0], MemberFqdn("f"),
        ltm, ltm.partitions[0], ltm.snat_pools[0], ltm.data_groups[0], LtmPath("/Common/p"),
    ]


def test_every_attribute_against_hostile_values():
    for obj in sample_objects():
        names = [n for n, d in vars(type(obj)).items() if type(d).__name__ == "getset_descriptor"]
        for name in names:
            for value in hostile_values():
                try:
                    setattr(obj, name, value)
                except EXPECTED:
                    pass
                getattr(obj, name, None)
            str(obj), repr(obj)


def test_constructors_and_methods_against_hostile_arguments():
    path = LtmPath("/Common/p")
    pool = Pool(POOL_TEXT)
    dg_type = type(LTM(LTM_TEXT).data_groups[0])
    calls = [
        Virtual, Pool, partition, SnatPool, LTM, LtmPath, PoolMember, MemberFqdn,
        lambda a: dg_type(a, a), lambda a: dg_type("n", a),
        path.partition, path.full_path, pool.get_partition, pool.get_full_path,
        lambda a: path == a, lambda a: path != a, lambda a: a == path, lambda a: a != path,
    ]
    for call in calls:
        for value in hostile_values():
            try:
                call(value)
            except EXPECTED:
                pass
            try:
                call(**{"input": value})
            except EXPECTED:
                pass


def test_sequence_raising_mid_iteration_keeps_the_old_value():
    v = Virtual.new_default()
    v.vlans = ["old"]
    with pytest.raises(Boom):
        v.vlans = RaisingSequence()
    assert v.vlans == ["old"]
    ltm = LTM(LTM_TEXT)

    class Pools:
        def __len__(self):
            return 2

        def __getitem__(self, i):
            if i == 0:
                return Pool(POOL_TEXT)
            raise Boom("second pool")

    with pytest.raises(Boom):
        ltm.pools = Pools()
    assert [str(p) for p in ltm.pools] == ["web_pool"]


def test_raising_length_and_index():
    m = PoolMember("m")
    with pytest.raises(Boom):
        m.ratio = RaisingIndex()
    with pytest.raises(TypeError):
        m.ratio = WrongIndex()
    v = Virtual.new_default()
    v.rules = RaisingLength(["a"])
    assert v.rules == ["a"]


def test_reentrant_assignment_during_conversion():
    v = Virtual.new_default()
    v.vlans = ["old"]
    seen = []

    class Reentrant:
        def __len__(self):
            return 2

        def __getitem__(self, i):
            if i >= 2:
                raise IndexError(i)
            seen.append(v.vlans)
            v.vlans = [f"inner{i}"]
            v.name = f"inner{i}"
            return f"v{i}"

    v.vlans = Reentrant()
    assert v.vlans == ["v0", "v1"]
    assert seen == [["old"], ["inner0"]]
    assert str(v.name) == "inner1"

    m = PoolMember("m")

    class Index:
        def __index__(self):
            m.ratio = 3
            return 7

    m.ratio = Index()
    assert m.ratio == 7

    ltm = LTM(LTM_TEXT)

    class Pools:
        def __len__(self):
            return 1

        def __getitem__(self, i):
            if i:
                raise IndexError(i)
            ltm.pools = []
            return ltm.pools[0] if ltm.pools else Pool(POOL_TEXT)

    ltm.pools = Pools()
    assert [str(p) for p in ltm.pools] == ["web_pool"]


def test_policy_lines_that_reassign_the_owner():
    v = Virtual.new_default()

    class Lines:
        def __len__(self):
            return 1

        def __getitem__(self, i):
            if i:
                raise IndexError(i)
            v.policies = [("inner", [])]
            return "line"

    v.policies = [("p", Lines())]
    assert v.policies == [("p", ["line"])]


def test_recursive_comparison_ends_in_recursion_error():
    class Mirror:
        def __eq__(self, other):
            return other != self

    with pytest.raises(RecursionError):
        LtmPath("a") != Mirror()


def test_descriptors_and_slots_applied_to_other_classes():
    snat = Snat()
    with pytest.raises(TypeError):
        Pool.get_partition(snat)
    with pytest.raises(TypeError):
        vars(Pool)["monitor"].__get__(snat)
    with pytest.raises(TypeError):
        vars(Pool)["monitor"].__set__(snat, "x")
    with pytest.raises(TypeError):
        LtmPath.__len__(snat)
    with pytest.raises(TypeError):
        Pool.__new__(Snat, POOL_TEXT)
    with pytest.raises(TypeError):
        object.__new__(Pool)


def test_copy_and_pickle_do_not_crash():
    for obj in sample_objects():
        for attempt in (copy.copy, copy.deepcopy, pickle.dumps):
            try:
                attempt(obj)
            except (TypeError, pickle.PicklingError):
                pass


TOKENS = [
    "ltm virtual ", "ltm pool ", "ltm snatpool ", "ltm data-group internal ", "auth partition ", "{", "}", " ",
    "\n", "\t", '"', "members", "profiles", "persist", "default", "address 10.1.1.1", "records", "data x",
    "type string", "default-route-domain 5", "/Common/", "vs", ":80", "%2", "\u00a0", "\u0301", "\x00", "é",
    "description", "rules", "vlans", "policies", "source-address-translation", "fqdn", "name", "ratio 70000",
]


def test_random_configuration_text():
    rng = random.Random(20240601)
    constructors = [Virtual, Pool, partition, SnatPool, LTM]
    for _ in range(400):
        text = "".join(rng.choice(TOKENS) for _ in range(rng.randrange(1, 60)))
        for make in constructors:
            try:
                obj = make(text)
            except RuntimeError:
                continue
            str(obj), repr(obj)
        if isinstance(obj, LTM):
            for p in obj.pools:
                [m.get_dest_ip() for m in p.members]


@pytest.mark.parametrize(
    "text",
    ["{" * 100_000, "}" * 100_000, "ltm pool p {\n" + "x" * 1_000_000, "ltm virtual v {\n" * 20_000,
     "\x00" * 10_000, "ltm snatpool s {\n    members {\n" + " a" * 200_000 + " }\n}\n"],
    ids=["open-braces", "close-braces", "long-line", "repeated-headers", "nuls", "many-members"],
)
def test_large_hostile_texts(text):
    for make in (Virtual, Pool, partition, SnatPool, LTM):
        try:
            make(text)
        except RuntimeError:
            pass
