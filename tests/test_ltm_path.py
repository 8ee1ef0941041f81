"""Object paths: the class LtmPath."""
import pytest

from vantrel import LtmPath


def test_constructor_trims_and_text_forms():
    p = LtmPath("  /Common/p1  ")
    assert repr(p) == str(p) == p.val() == "/Common/p1"
    assert LtmPath(path="\u00a0a\u3000").val() == "a"
    for text in ("", "a b", "//"):
        assert LtmPath(text).val() == text


def test_length_is_utf8_bytes_and_truth():
    assert len(LtmPath("/Common/\u00e9")) == 10
    assert not LtmPath("   ")
    assert LtmPath("x")


def test_comparisons():
    assert LtmPath("a") == LtmPath("a")
    assert LtmPath("a") == LtmPath(" a ")
    assert not (LtmPath("a") == LtmPath("b"))
    assert LtmPath("a") != LtmPath("b")
    assert not (LtmPath("a") == "a")
    assert LtmPath("a") != "a"
    with pytest.raises(TypeError):
        LtmPath("a") < LtmPath("b")
    with pytest.raises(TypeError):
        hash(LtmPath("a"))


def test_not_equal_uses_the_other_operands_equality():
    class Same:
        def __eq__(self, other):
            return True

    class Raises:
        def __eq__(self, other):
            raise KeyError("eq")

    assert not (LtmPath("a") != Same())
    with pytest.raises(KeyError):
        LtmPath("a") != Raises()


@pytest.mark.parametrize(
    "text,port",
    [
        ("/Common/vs:443", 443),
        ("/Common/vs:0080", 80),
        ("/Common/vs:https", 443),
        ("/Common/vs:HTTPS", 65535),
        ("/Common/vs:99999", None),
        ("/Common/vs", None),
        ("/Common/a/b", 65535),
        ("a%1:", None),
        ("", None),
        ("/Common/vs:0", 0),
        ("/Common/vs:65535", 65535),
        ("/Common/vs:\u0663", None),
        ("/Common/vs:ssh", 22),
        ("a b:80", None),
    ],
)
def test_port(text, port):
    assert LtmPath(text).port() == port


@pytest.mark.parametrize(
    "text,rd",
    [("/Common/10.0.0.1%2:80", 2), ("a%65536", None), ("/Common/vs", None), ("a%0", 0), ("a%\u0663", None)],
)
def test_rd(text, rd):
    assert LtmPath(text).rd() == rd


@pytest.mark.parametrize(
    "text,default,result",
    [
        ("pool1", None, None),
        ("pool1", "Common", "Common"),
        ("/Common/pool1", "Other", "Common"),
        ("a b", "X", "X"),
        ("pool1", "", ""),
        ("Common/pool1", None, "Common"),
    ],
)
def test_partition(text, default, result):
    assert LtmPath(text).partition(default) == result
    assert LtmPath(text).partition(default_partition=default) == result


@pytest.mark.parametrize(
    "text,name",
    [("/Common/a/b", "a"), ("/Common/", "Common"), ("pool1", "pool1"), ("/Common/10.0.0.1%2:80", "10.0.0.1")],
)
def test_name(text, name):
    assert LtmPath(text).name() == name


@pytest.mark.parametrize("text", ["", "a b", "//x", ":80"])
def test_name_of_text_without_one_names_the_text(text):
    p = LtmPath(text)
    with pytest.raises(RuntimeError) as e:
        p.name()
    assert str(e.value) == f"'{text}' is not an object path: it has no name part"
    assert p.val() == text


@pytest.mark.parametrize(
    "text,address",
    [
        ("/Common/10.1.2.3:80", "10.1.2.3"),
        ("/Common/10.01.2.3", None),
        ("/Common/256.1.1.1", None),
        ("/Common/web", None),
        ("/Common/10.1.2.3%4", "10.1.2.3"),
        ("0.0.0.0", "0.0.0.0"),
        ("1.2.3", None),
        ("1.2.3.4.5", None),
        ("", None),
        ("a b", None),
    ],
)
def test_address(text, address):
    assert LtmPath(text).address() == address


@pytest.mark.parametrize(
    "text,default,result",
    [
        ("/Common/pool1", None, "/Common/pool1"),
        ("pool1", "Common", "/Common/pool1"),
        ("Common/pool1", "Other", "/Common/pool1"),
        ("/Common/Common/x", None, "/Common/x"),
        ("/x/x/x/y", None, "/x/y"),
        ("/Common/a:80", None, "/Common/a:80"),
        ("/Common/", "Common", "/Common/"),
        ("", "D", "/D/"),
        ("///a/b", "D", "/D/a/b"),
        ("pool1", "", "//pool1"),
    ],
)
def test_full_path(text, default, result):
    assert LtmPath(text).full_path(default) == result


@pytest.mark.parametrize("text,default", [("pool1", None), ("/Common/", None)])
def test_full_path_without_partition(text, default):
    with pytest.raises(RuntimeError) as e:
        LtmPath(text).full_path(default)
    assert str(e.value) == "Invalid partition name!"
