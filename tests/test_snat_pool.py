"""SNAT pools: the class SnatPool."""
import pytest

from vantrel import LtmPath, SnatPool


def test_block():
    sp = SnatPool("ltm snatpool /Common/sp { members { /Common/10.0.0.1 /Common/10.0.0.2 } }")
    assert str(sp) == "/Common/sp" and isinstance(sp.name, LtmPath)
    assert sp.members == ["/Common/10.0.0.1", "/Common/10.0.0.2"]
    assert sp.partition == ""
    assert repr(sp).startswith("SnatPool 0x") and repr(sp).endswith(", /Common/sp")


@pytest.mark.parametrize(
    "name,line,partition",
    [
        ("/Common/sp1", "    partition Shared\n", "Shared"),
        ("/Common/sp1", "", ""),
        ("sp1", "    partition Common\n", ""),
    ],
    ids=["named-with-partition", "no-line", "no-partition-part"],
)
def test_partition_rule(name, line, partition):
    sp = SnatPool(f"ltm snatpool {name} {{\n{line}}}\n")
    assert sp.partition == partition


def test_members_keep_order_and_duplicates():
    sp = SnatPool("ltm snatpool s {\n    members {\n        a\n        b\n        a\n    }\n}\nnot configuration")
    assert sp.members == ["a", "b", "a"]


@pytest.mark.parametrize(
    "text,message",
    [
        ("", "Parsing requires 12 bytes/chars"),
        (" \n\t", "Parsing requires 12 bytes/chars"),
        ("ltm snat", "Parsing requires 4 bytes/chars"),
        ("ltm snatpool sp\n", "Parsing requires 1 bytes/chars"),
    ],
    ids=["empty", "white-space", "keyword-start", "no-brace"],
)
def test_incomplete_input(text, message):
    with pytest.raises(RuntimeError) as e:
        SnatPool(text)
    assert str(e.value) == message


def test_other_block_is_a_parse_error():
    with pytest.raises(RuntimeError) as e:
        SnatPool("ltm pool p { }")
    assert str(e.value).startswith("Parsing Error: ")


def test_constructor_arguments():
    with pytest.raises(TypeError) as e:
        SnatPool(1)
    assert str(e.value).startswith("argument 'input': ")
    with pytest.raises(TypeError) as e:
        SnatPool()
    assert str(e.value) == "SnatPool.__new__() missing 1 required positional argument: 'input'"


def test_new_default():
    sp = SnatPool.new_default()
    assert str(sp) == "" and sp.members == [] and sp.partition == ""
    assert sp.name == LtmPath("")


def test_attributes():
    sp = SnatPool.new_default()
    sp.partition = "P"
    with pytest.raises(TypeError) as e:
        sp.name = "/P/n"
    assert str(e.value) == "'str' object cannot be converted to 'LtmPath'"
    sp.name = LtmPath("  /P/n ")
    assert str(sp) == "/P/n" and sp.partition == "P"
    sp.members = ("x", "y")
    with pytest.raises(TypeError):
        sp.members = "abc"
    with pytest.raises(TypeError):
        sp.members = ["x", 1]
    assert sp.members == ["x", "y"]
    sp.members.append("z")
    assert sp.members == ["x", "y"]
    with pytest.raises(AttributeError) as e:
        del sp.partition
    assert str(e.value) == "can't delete attribute"
