"""Internal data groups: the class DataGroup."""
import pytest

from vantrel import LTM, LtmPath


@pytest.fixture
def DataGroup(data_group):
    return type(data_group)


def test_constructor(DataGroup):
    dg = DataGroup("  dg1 ", "string")
    assert str(dg) == "dg1" and dg.type == "string" and dg.description == "" and dg.records == {}
    assert repr(dg) == "DataGroup(name=dg1, type=string, records=0)"
    assert DataGroup(name="a", type=" string ").type == " string "
    assert not hasattr(DataGroup, "new_default")


@pytest.mark.parametrize(
    "args,kwargs,text",
    [
        (("a",), {}, "DataGroup.__new__() missing 1 required positional argument: 'type'"),
        ((1, "string"), {}, "argument 'name': 'int' object cannot be converted to 'PyString'"),
        (("a", 1), {}, "argument 'type_': 'int' object cannot be converted to 'PyString'"),
        ((1, 1), {}, "argument 'name': 'int' object cannot be converted to 'PyString'"),
        (("a",), {"kind": "x"}, "DataGroup.__new__() got an unexpected keyword argument 'kind'"),
    ],
    ids=["missing-type", "bad-name", "bad-type", "both-bad", "unexpected"],
)
def test_constructor_errors(DataGroup, args, kwargs, text):
    with pytest.raises(TypeError) as e:
        DataGroup(*args, **kwargs)
    assert str(e.value) == text


def test_records(DataGroup):
    dg = DataGroup("dg", "string")
    dg.records = {"a": "1", "b": "2", "c": "3"}
    assert repr(dg).endswith("records=3)")
    assert dg.records == {"a": "1", "b": "2", "c": "3"}
    dg.records["d"] = "4"
    assert len(dg.records) == 3

    class Sub(dict):
        pass

    dg.records = Sub(x="y")
    assert dg.records == {"x": "y"} and type(dg.records) is dict


@pytest.mark.parametrize(
    "value,text",
    [
        ([("a", "1")], "'list' object cannot be converted to 'PyDict'"),
        ({1: "a"}, "'int' object cannot be converted to 'PyString'"),
        ({"a": None}, "'NoneType' object cannot be converted to 'PyString'"),
    ],
    ids=["list", "int-key", "none-value"],
)
def test_records_refusals(DataGroup, value, text):
    dg = DataGroup("dg", "string")
    dg.records = {"k": "v"}
    with pytest.raises(TypeError) as e:
        dg.records = value
    assert str(e.value) == text
    assert dg.records == {"k": "v"}


def test_equal_texts_from_str_subclass_keys_become_one_record(DataGroup):
    class Key(str):
        def __hash__(self):
            return id(self)

        def __eq__(self, other):
            return self is other

    dg = DataGroup("dg", "string")
    dg.records = {"a": "1", Key("a"): "2", Key("b"): "3"}
    assert dg.records == {"a": "2", "b": "3"}


def test_name_takes_ltm_path_only(DataGroup):
    dg = DataGroup("dg", "string")
    with pytest.raises(TypeError) as e:
        dg.name = "x"
    assert str(e.value) == "'str' object cannot be converted to 'LtmPath'"
    dg.name = LtmPath(" /Common/dg ")
    assert str(dg) == "/Common/dg"
    with pytest.raises(AttributeError):
        del dg.records


def test_repeated_key_keeps_the_last_value():
    ltm = LTM(
        "ltm data-group internal /Common/dg {\n    records {\n"
        "        a {\n            data 1\n        }\n        a {\n            data 2\n        }\n"
        '        b {\n            data "two words"\n        }\n'
        "    }\n    type string\n}\n"
    )
    dg = ltm.data_groups[0]
    assert dg.records == {"a": "2", "b": "two words"}
    assert (dg.type, dg.description) == ("string", "")
