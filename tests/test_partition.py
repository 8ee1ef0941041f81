"""Partitions: the class `partition`."""
import pytest

from vantrel import partition


def test_minimal_block():
    p = partition("auth partition Common { }")
    assert (p.name, p.rd, p.description) == ("Common", 0, "")
    assert str(p) == "name=Common, rd=0"
    assert repr(p).startswith("Partition: 0x") and repr(p).endswith(" , name=Common, rd=0)")


@pytest.mark.parametrize(
    "body,rd,description",
    [
        ("    default-route-domain 5\n    default-route-domain 7\n", 7, ""),
        ("    description first\n    description second\n", 0, "second"),
        ('    description "quoted text"\n', 0, '"quoted text"'),
        ("    default-route-domain 65535\n    description Test partition\n", 65535, "Test partition"),
        ("    default-route-domain +007\n", 7, ""),
    ],
    ids=["last-rd-wins", "last-description-wins", "quotes-kept", "max", "plus-and-zeros"],
)
def test_block_properties(body, rd, description):
    p = partition(f"auth partition P {{\n{body}}}\nauth partition Ignored {{ }}\n")
    assert (p.name, p.rd, p.description) == ("P", rd, description)


@pytest.mark.parametrize(
    "text",
    ["", "auth partition P {\n    inherited-traffic-group true\n}", "auth partition P { description x }"],
    ids=["empty", "unknown-property", "one-line-description"],
)
def test_parse_errors(text):
    with pytest.raises(RuntimeError) as e:
        partition(text)
    assert str(e.value).startswith("Parsing Error: ")


@pytest.mark.parametrize(
    "line",
    ["default-route-domain 65536", "default-route-domain -1", "default-route-domain 5 ", "default-route-domain x"],
    ids=["too-big", "negative", "trailing-blank", "letter"],
)
def test_bad_route_domain_is_a_parse_error(line):
    with pytest.raises(RuntimeError) as e:
        partition(f"auth partition P {{\n    {line}\n}}")
    assert str(e.value).startswith(f'Parsing Error: Error {{ input: "{line}\\n}}", code: ')


def test_one_line_route_domain_is_a_parse_error():
    with pytest.raises(RuntimeError) as e:
        partition("auth partition P { default-route-domain 5 }")
    assert str(e.value).startswith("Parsing Error: ")


def test_constructor_arguments():
    assert partition(input="auth partition A { }").name == "A"
    with pytest.raises(TypeError):
        partition()
    with pytest.raises(TypeError) as e:
        partition(5)
    assert str(e.value) == "argument 'input': 'int' object cannot be converted to 'PyString'"
    assert not hasattr(partition, "new_default")


def test_attributes():
    p = partition("auth partition Common { }")
    p.rd = 65535
    assert p.rd == 65535
    for value, exc in ((65536, OverflowError), (-1, OverflowError), ("5", TypeError)):
        with pytest.raises(exc):
            p.rd = value
    assert p.rd == 65535
    p.name = "  x  "
    assert str(p) == "name=  x  , rd=65535"
