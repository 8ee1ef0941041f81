"""Rules that every class follows: field kinds, argument binding, copies,
attribute deletion and the internal-failure exception."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

import vantrel
from vantrel import LTM, LtmPath, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual

from conftest import POOL_TEXT


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Text(str):
    pass


def all_objects(virtual, ltm):
    """One object of each class, with the names of its attributes."""
    objects = [
        virtual,
        virtual.profiles[0],
        virtual.persist,
        virtual.snat,
        Pool(POOL_TEXT),
        PoolMember("m"),
        MemberFqdn("f"),
        ltm,
        ltm.partitions[0],
        ltm.snat_pools[0],
        ltm.data_groups[0],
    ]
    for obj in objects:
        names = [n for n, d in vars(type(obj)).items() if type(d).__name__ == "getset_descriptor"]
        yield obj, names


def test_no_attribute_can_be_deleted(virtual, ltm):
    for obj, names in all_objects(virtual, ltm):
        before = str(getattr(obj, "name", ""))
        for name in names:
            with pytest.raises(AttributeError) as e:
                delattr(obj, name)
            assert str(e.value) == "can't delete attribute"
        assert str(getattr(obj, "name", "")) == before


# (attribute holder, attribute, value, expected exception, expected text)
TEXT_CASES = [
    ("int", 5, TypeError, "'int' object cannot be converted to 'PyString'"),
    ("None", None, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ("bytes", b"x", TypeError, "'bytes' object cannot be converted to 'PyString'"),
    ("nested class", Index(1), TypeError, "'Index' object cannot be converted to 'PyString'"),
]


@pytest.mark.parametrize("value,exc,text", [c[1:] for c in TEXT_CASES], ids=[c[0] for c in TEXT_CASES])
def test_text_field_refusals(value, exc, text):
    s = Snat()
    s.pool = "kept"
    with pytest.raises(exc) as e:
        s.pool = value
    assert str(e.value) == text
    assert s.pool == "kept"


def test_text_field_accepts_str_subclass_and_refuses_lone_surrogate():
    s = Snat()
    s.type_ = Text("automap")
    assert s.type_ == "automap" and type(s.type_) is str
    with pytest.raises(UnicodeEncodeError):
        s.type_ = "a\ud800b"
    assert s.type_ == "automap"


@pytest.mark.parametrize(
    "value,stored",
    [(0, 0), (65535, 65535), (True, 1), (Index(7), 7)],
    ids=["zero", "max", "bool", "index"],
)
def test_u16_accepts(value, stored):
    m = PoolMember("m")
    m.ratio = value
    assert m.ratio == stored and type(m.ratio) is int


@pytest.mark.parametrize(
    "value,exc,text",
    [
        (-1, OverflowError, "out of range integral type conversion attempted"),
        (65536, OverflowError, "out of range integral type conversion attempted"),
        (2**70, OverflowError, "Python int too large to convert to C long"),
        (-(2**70), OverflowError, "Python int too large to convert to C long"),
        (1.0, TypeError, "'float' object cannot be interpreted as an integer"),
        ("5", TypeError, "'str' object cannot be interpreted as an integer"),
        (None, TypeError, "'NoneType' object cannot be interpreted as an integer"),
    ],
    ids=["negative", "too-big", "huge", "huge-negative", "float", "str", "none"],
)
def test_u16_refusals(value, exc, text):
    m = PoolMember("m")
    with pytest.raises(exc) as e:
        m.priority_group = value
    assert str(e.value) == text
    assert m.priority_group == 0


def test_u16_index_that_raises_propagates():
    class Bad:
        def __index__(self):
            raise KeyError("boom")

    m = PoolMember("m")
    with pytest.raises(KeyError):
        m.ratio = Bad()
    assert m.ratio == 1


@pytest.mark.parametrize("value", [1, 0, None, "True", Index(1)], ids=["one", "zero", "none", "str", "index"])
def test_flag_accepts_only_bool(value):
    v = Virtual.new_default()
    with pytest.raises(TypeError) as e:
        v.disabled = value
    assert str(e.value) == f"'{type(value).__qualname__}' object cannot be converted to 'PyBool'"
    v.disabled = True
    assert v.disabled is True


LIST_REFUSALS = [
    ("str", "ab", "a 'str' cannot be taken as a list of values; pass a list or a tuple"),
    ("str-subclass", Text("ab"), "a 'str' cannot be taken as a list of values; pass a list or a tuple"),
    ("dict", {"a": 1}, "'dict' object cannot be converted to 'Sequence'"),
    ("set", {"a"}, "'set' object cannot be converted to 'Sequence'"),
    ("generator", (x for x in ["a"]), "'generator' object cannot be converted to 'Sequence'"),
    ("int", 3, "'int' object cannot be converted to 'Sequence'"),
    ("bad-element", ["a", 1], "'int' object cannot be converted to 'PyString'"),
]


@pytest.mark.parametrize("value,text", [c[1:] for c in LIST_REFUSALS], ids=[c[0] for c in LIST_REFUSALS])
def test_list_of_texts_refusals(value, text):
    v = Virtual.new_default()
    v.vlans = ["old"]
    with pytest.raises(TypeError) as e:
        v.vlans = value
    assert str(e.value) == text
    assert v.vlans == ["old"]


@pytest.mark.parametrize("value", [("a", "b"), ["a", "b"], range(0)], ids=["tuple", "list", "empty-range"])
def test_list_of_texts_accepts_sequences(value):
    v = Virtual.new_default()
    v.vlans = value
    assert v.vlans == [str(x) for x in value]


def test_values_read_are_copies(virtual):
    snat = virtual.snat
    snat.pool = "/Common/other"
    assert virtual.snat.pool == ""
    virtual.snat = snat
    assert virtual.snat.pool == "/Common/other"

    first, second = virtual.vlans, virtual.vlans
    assert first == second and first is not second
    first.append("x")
    assert virtual.vlans == ["/Common/external"]


def test_nested_record_refusal_names_the_class():
    v = Virtual.new_default()
    with pytest.raises(TypeError) as e:
        v.snat = 5
    assert str(e.value) == "'int' object cannot be converted to 'Snat'"
    with pytest.raises(TypeError) as e:
        v.snat = MemberFqdn("x")
    assert str(e.value) == "'MemberFqdn' object cannot be converted to 'Snat'"


def test_optional_nested_record(virtual):
    kept = virtual.persist
    virtual.persist = None
    assert virtual.persist is None
    virtual.persist = kept
    assert virtual.persist.name == kept.name
    with pytest.raises(TypeError) as e:
        virtual.persist = virtual.profiles[0]
    assert str(e.value) == "'Profile' object cannot be converted to 'Persistence'"


# (id, call, expected TypeError text)
BINDING_CASES = [
    ("no-params-one-given", lambda: Snat(1), "Snat.__new__() takes 0 positional arguments but 1 was given"),
    ("no-params-two-given", lambda: Snat(1, 2), "Snat.__new__() takes 0 positional arguments but 2 were given"),
    ("no-params-keyword", lambda: Snat(type_="x"), "Snat.__new__() got an unexpected keyword argument 'type_'"),
    ("missing", lambda: PoolMember(), "PoolMember.__new__() missing 1 required positional argument: 'name'"),
    ("surplus", lambda: PoolMember("a", "b"), "PoolMember.__new__() takes 1 positional arguments but 2 were given"),
    (
        "multiple",
        lambda: MemberFqdn("a", name="b"),
        "MemberFqdn.__new__() got multiple values for argument 'name'",
    ),
    ("unexpected", lambda: LTM(text="x"), "LTM.__new__() got an unexpected keyword argument 'text'"),
    ("convert", lambda: LtmPath(5), "argument 'path': 'int' object cannot be converted to 'PyString'"),
    ("convert-keyword", lambda: Virtual(input=None), "argument 'input': 'NoneType' object cannot be converted to 'PyString'"),
    (
        "optional-surplus",
        lambda: LtmPath("a").partition("x", "y"),
        "LtmPath.partition() takes from 0 to 1 positional arguments but 2 were given",
    ),
    (
        "optional-unexpected",
        lambda: LtmPath("a").full_path(partition="x"),
        "LtmPath.full_path() got an unexpected keyword argument 'partition'",
    ),
    (
        "optional-convert",
        lambda: LtmPath("a").full_path(default_partition=5),
        "argument 'default_partition': 'int' object cannot be converted to 'PyString'",
    ),
    (
        "optional-multiple",
        lambda: Pool(POOL_TEXT).get_partition(None, default_partition="x"),
        "Pool.get_partition() got multiple values for argument 'default_partition'",
    ),
    ("missing-both", lambda: type(LTM(
        "ltm data-group internal d {\n    type string\n}\n").data_groups[0])(),
     "DataGroup.__new__() missing 2 required positional arguments: 'name' and 'type'"),
]


@pytest.mark.parametrize("call,text", [c[1:] for c in BINDING_CASES], ids=[c[0] for c in BINDING_CASES])
def test_argument_binding_errors(call, text):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value) == text


def test_argument_encoding_error_is_not_prefixed():
    with pytest.raises(UnicodeEncodeError):
        PoolMember("\udc80")
    with pytest.raises(UnicodeEncodeError):
        LtmPath("a").partition("\ud800")


def test_optional_argument_given_as_none_is_absent():
    assert LtmPath("pool1").partition(None) is None
    assert LtmPath("pool1").partition(default_partition=None) is None


def test_methods_without_arguments_refuse_arguments():
    with pytest.raises(TypeError):
        LtmPath("a").val(1)
    with pytest.raises(TypeError):
        Virtual.new_default(1)


def test_borrow_is_released_after_a_failing_method():
    p = Pool(POOL_TEXT)
    with pytest.raises(TypeError):
        p.get_full_path(5)
    with pytest.raises(TypeError):
        p.get_partition(b"x")
    p.monitor = "after"
    assert p.get_partition() == "Common"


# Each call raises a message error: two parse errors (one quoting the rest of
# the input), a reader error and the path error.
MESSAGE_ERRORS = """
import json, vantrel
texts = []
for call in (lambda: vantrel.Pool(""), lambda: vantrel.Pool("ltm pool p {\\n x {"), lambda: vantrel.Snat.from_json("x"),
             lambda: vantrel.LtmPath("p").full_path()):
    try:
        call()
    except RuntimeError as e:
        texts.append(str(e))
print(json.dumps(texts))
"""


@pytest.mark.parametrize("switch,traced", [("1", True), ("0", False), ("", False)], ids=["on", "zero", "empty"])
def test_message_errors_carry_the_stack_only_when_asked(switch, traced):
    plain = []
    for call in (lambda: Pool(""), lambda: Pool("ltm pool p {\n x {"), lambda: Snat.from_json("x"),
                 lambda: LtmPath("p").full_path()):
        with pytest.raises(RuntimeError) as e:
            call()
        plain.append(str(e.value))
    env = dict(os.environ, VANTREL_BACKTRACE=switch)
    out = subprocess.run([sys.executable, "-c", MESSAGE_ERRORS], env=env, capture_output=True, text=True, check=True)
    for text, message in zip(json.loads(out.stdout), plain, strict=True):
        if traced:
            assert text.startswith(message + "\n\nStack backtrace:\n  0: ")
            # The module's own frames are named, not given as bare offsets.
            module = pathlib.Path(vantrel.__file__).name
            own = [line for line in text.split("\n") if f"{module}(" in line]
            assert own and [line for line in own if f"{module}(+0x" in line] == []
        else:
            assert text == message


# Escapes and characters of two, three and four bytes, so that the pieces in
# which a long error text is written end inside them.
LONG_ERROR_UNIT = 'é\x01\u0301a\U0001F600"\\\t\u20ac'


@pytest.mark.parametrize("cls,head", [
    (Virtual, "ltm virtual v {\n vlans {\n"),
    (Pool, "ltm pool p {\n members {\n"),
    (SnatPool, "ltm snatpool s {\n members {\n"),
    (vantrel.partition, "auth partition p {\n"),
], ids=["virtual", "pool", "snatpool", "partition"])
def test_long_parse_error_text_repeats_the_short_one(cls, head):
    def error_text(units):
        with pytest.raises(RuntimeError) as e:
            cls(head + LONG_ERROR_UNIT * units)
        return str(e.value)

    one, two = error_text(1), error_text(2)
    tail = one[one.rindex('", code: '):]
    unit = two[len(one) - len(tail):-len(tail)]
    start = one[:-len(tail) - len(unit)]
    for units in (9_001, 30_011):
        assert error_text(units) == start + unit * units + tail
