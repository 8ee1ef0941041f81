"""The module object, class registration and the type objects' shape."""
import importlib
import sys
import weakref

import pytest

import vantrel

from conftest import POOL_TEXT

NAMES = ["LTM", "partition", "PoolMember", "MemberFqdn", "Pool", "Virtual", "Snat", "SnatPool", "LtmPath"]


def test_module_surface():
    assert vantrel.__doc__ == ""
    assert vantrel.__all__ == NAMES
    public = sorted(n for n in vars(vantrel) if not n.startswith("__"))
    assert public == sorted(NAMES)
    for name in NAMES:
        assert isinstance(getattr(vantrel, name), type)


@pytest.mark.parametrize("name", ["Profile", "Persistence", "DataGroup"])
def test_unregistered_classes_are_not_attributes(name):
    with pytest.raises(AttributeError):
        getattr(vantrel, name)


def test_import_again_gives_the_same_module():
    saved = sys.modules.pop("vantrel")
    try:
        again = importlib.import_module("vantrel")
        assert again is saved
        assert again.__all__ == NAMES
    finally:
        sys.modules["vantrel"] = saved


def unregistered(virtual, ltm):
    return {
        "Profile": type(virtual.profiles[0]),
        "Persistence": type(virtual.persist),
        "DataGroup": type(ltm.data_groups[0]),
    }


@pytest.mark.parametrize(
    "name,signature",
    [
        ("LTM", "(val)"),
        ("partition", "(input)"),
        ("PoolMember", "(name)"),
        ("MemberFqdn", "(name)"),
        ("Pool", "(input)"),
        ("Virtual", "(input)"),
        ("Snat", "()"),
        ("SnatPool", "(input)"),
        ("LtmPath", "(path)"),
        ("DataGroup", "(name, type)"),
        ("Profile", "()"),
        ("Persistence", None),
    ],
)
def test_class_names_and_signatures(name, signature, virtual, ltm):
    cls = getattr(vantrel, name, None) or unregistered(virtual, ltm)[name]
    assert cls.__name__ == name
    assert cls.__qualname__ == name
    assert cls.__module__ == "builtins"
    assert cls.__text_signature__ == signature
    assert cls.__doc__ == ("" if signature else None)


@pytest.mark.parametrize(
    "cls,method,signature",
    [
        (vantrel.Virtual, "new_default", "()"),
        (vantrel.Snat, "__repr_", "($self)"),
        (vantrel.PoolMember, "get_dest_ip", "($self)"),
        (vantrel.Pool, "get_full_path", "($self, default_partition=None)"),
        (vantrel.Pool, "get_partition", "($self, default_partition=None)"),
        (vantrel.LtmPath, "val", "($self)"),
        (vantrel.LtmPath, "partition", "($self, default_partition:str=None)"),
        (vantrel.LtmPath, "full_path", "($self, default_partition:str=None)"),
    ],
)
def test_method_signatures(cls, method, signature):
    assert getattr(cls, method).__text_signature__ == signature


RECORD_CLASSES = [
    "LTM", "partition", "PoolMember", "MemberFqdn", "Pool", "Virtual", "Snat", "SnatPool", "DataGroup", "Profile",
]
WITH_NEW_DEFAULT = {"LTM", "PoolMember", "Virtual", "Snat", "SnatPool", "Profile"}


@pytest.mark.parametrize("name", RECORD_CLASSES)
def test_conversion_methods_signatures_and_argument_names(name, virtual, ltm):
    cls = getattr(vantrel, name, None) or unregistered(virtual, ltm)[name]
    for method in ("to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"):
        assert getattr(cls, method).__text_signature__ == "($self)", method
        assert getattr(cls, method).__doc__ is None, method
    for method, arg in (("from_json", "json"), ("from_yaml", "yaml"), ("from_toml", "toml")):
        assert getattr(cls, method).__text_signature__ == f"({arg})", method
        assert getattr(cls, method).__doc__ is None, method
        with pytest.raises(TypeError) as e:
            getattr(cls, method)()
        assert str(e.value) == f"{name}.{method}() missing 1 required positional argument: '{arg}'"
        with pytest.raises(TypeError) as e:
            getattr(cls, method)(**{arg: 5})
        assert str(e.value) == f"argument '{arg}': 'int' object cannot be converted to 'PyString'"
    if name in WITH_NEW_DEFAULT:
        assert cls.new_default.__text_signature__ == "()"
    else:
        assert not hasattr(cls, "new_default")


def test_creating_an_unregistered_class_through_an_instance(virtual):
    profile_cls = type(virtual.profiles[0])
    fresh = profile_cls()
    assert type(fresh) is profile_cls
    assert str(fresh) == "name: , context: None"


def test_persistence_has_no_constructor(virtual):
    with pytest.raises(TypeError) as e:
        type(virtual.persist)()
    assert str(e.value) == "No constructor defined"


@pytest.mark.parametrize("name", NAMES)
def test_classes_cannot_be_subclassed(name):
    with pytest.raises(TypeError):
        type("Derived", (getattr(vantrel, name),), {})


def test_instances_have_no_dict_and_no_weakrefs():
    p = vantrel.Pool(POOL_TEXT)
    with pytest.raises(AttributeError):
        p.undeclared = 1
    with pytest.raises(TypeError):
        weakref.ref(p)


def test_sub_interpreter_import_is_refused():
    interpreters = pytest.importorskip("_xxsubinterpreters")
    interp = interpreters.create(isolated=False)
    try:
        with pytest.raises(interpreters.RunFailedError) as e:
            interpreters.run_string(interp, "import vantrel")
        assert str(e.value) == (
            "<class 'ImportError'>: vantrel does not support sub-interpreters: "
            "it is already loaded in another interpreter"
        )
    finally:
        interpreters.destroy(interp)
    assert str(vantrel.LTM.new_default()).startswith("partitions: 0")
