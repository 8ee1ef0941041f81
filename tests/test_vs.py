"""Virtual servers and their Profile, Persistence and Snat records."""
import pytest

from vantrel import LtmPath, Snat, Virtual

from conftest import VIRTUAL_TEXT


# ---- Profile -------------------------------------------------------------------


def test_new_profile(profile):
    p = type(profile)()
    assert p.name == "" and p.context is None
    assert str(p) == "name: , context: None"
    assert repr(p).startswith("Profile: 0x")
    assert repr(p).endswith(", name: , context: None")
    assert str(type(profile).new_default()) == "name: , context: None"


@pytest.mark.parametrize(
    "name,context,text",
    [
        ("a", "b", 'name: a, context: Some("b")'),
        ("a", "", 'name: a, context: Some("")'),
        ("a", 'q"b\\\t', 'name: a, context: Some("q\\"b\\\\\\t")'),
        ("a", "it's", "name: a, context: Some(\"it's\")"),
        ('n"\\\t', "c", 'name: n"\\\t, context: Some("c")'),
        ("a", "e\u0301\r\n\0", 'name: a, context: Some("e\\u{301}\\r\\n\\0")'),
    ],
    ids=["plain", "empty", "escapes", "single-quote", "name-unescaped", "extender-and-controls"],
)
def test_profile_text_form(profile, name, context, text):
    p = type(profile)()
    p.name = name
    p.context = context
    assert str(p) == text


def test_profile_context_none_and_empty(profile):
    assert profile.name == "/Common/clientssl" and profile.context == "clientside"
    profile.context = ""
    assert profile.context == ""
    profile.context = None
    assert profile.context is None
    with pytest.raises(TypeError) as e:
        profile.context = 5
    assert str(e.value) == "'int' object cannot be converted to 'PyString'"


def test_profile_constructor_takes_no_arguments(profile):
    with pytest.raises(TypeError) as e:
        type(profile)("x")
    assert str(e.value) == "Profile.__new__() takes 0 positional arguments but 1 was given"


# ---- Persistence ---------------------------------------------------------------


def test_persistence_is_a_detached_copy(virtual, persistence):
    assert persistence.name == "cookie" and persistence.default == "yes"
    assert repr(persistence).startswith("<builtins.Persistence object at 0x")
    persistence.name = "source_addr"
    persistence.default = None
    assert virtual.persist.name == "cookie"
    virtual.persist = persistence
    assert virtual.persist.name == "source_addr" and virtual.persist.default is None


# ---- Snat ------------------------------------------------------------------------


def test_new_snat():
    for s in (Snat(), Snat.new_default()):
        assert s.type_ == "" and s.pool == ""
        assert str(s) == "type: , pool: "
        text = s.__repr_()
        assert text.startswith("Snat 0x") and text.endswith(", type: , pool: ")
        assert repr(s).startswith("<builtins.Snat object at 0x")
        assert repr(s) != text


def test_snat_text_form_shows_fields_unchanged():
    s = Snat()
    s.type_ = " snat "
    s.pool = "/Common/sp"
    assert str(s) == "type:  snat , pool: /Common/sp"


# ---- Virtual: reading configuration text -----------------------------------------


def test_virtual_from_text(virtual):
    assert str(virtual.name) == "/Common/vs_web"
    assert isinstance(virtual.name, LtmPath)
    assert str(virtual.destination) == "/Common/10.0.0.1:443"
    assert str(virtual.pool) == "/Common/web_pool"
    assert virtual.partition == ""
    assert virtual.ip_protocol == "tcp"
    assert virtual.mask == "255.255.255.255"
    assert [(p.name, p.context) for p in virtual.profiles] == [("/Common/http", None), ("/Common/clientssl", "clientside")]
    assert virtual.rules == ["/Common/redirect"]
    assert virtual.vlans == ["/Common/external"]
    assert virtual.vlans_enabled is True and virtual.disabled is False
    assert (virtual.snat.type_, virtual.snat.pool) == ("automap", "")
    assert virtual.creation_time is None and virtual.fallback_persistance is None
    assert virtual.policies == [] and virtual.security_log_profiles == []


def test_virtual_minimal_block():
    v = Virtual("ltm virtual /Common/vs1 {\n    destination /Common/10.0.0.1:80\n}")
    assert str(v.name) == "/Common/vs1" and str(v.destination) == "/Common/10.0.0.1:80"
    assert v.partition == "" and v.description == "" and v.profiles == [] and v.persist is None
    assert str(v.pool) == ""


def test_virtual_keeps_lists_in_order_with_repetitions():
    v = Virtual(
        "ltm virtual v {\n"
        "    profiles {\n        b { }\n        a { }\n    }\n"
        "    vlans {\n        x\n        x\n    }\n"
        "    policies {\n        p1 {\n            l1\n            l2\n        }\n        p1 {\n        }\n    }\n"
        '    description "quoted"\n'
        "    partition Other\n"
        "    disabled\n"
        "}\n"
    )
    assert [p.name for p in v.profiles] == ["b", "a"]
    assert v.vlans == ["x", "x"]
    assert v.policies == [("p1", ["l1", "l2"]), ("p1", [])]
    assert v.description == '"quoted"'
    assert v.partition == "Other"
    assert v.disabled is True and v.vlans_enabled is False


@pytest.mark.parametrize("text", ["", "ltm pool p {\n}\n", "ltm virtual v {\n}\n"], ids=["empty", "pool", "empty-body"])
def test_virtual_parse_errors(text):
    with pytest.raises(RuntimeError) as e:
        Virtual(text)
    assert str(e.value).startswith("Parsing Error: ")


LONG_WORD = "{c0cz.z1b91:0c//:9bc9zaz/a.b1.c1/1x..0az9b9bc.y99ycx9y1c/z.a9:xzx} }}"


@pytest.mark.parametrize(
    "text,message",
    [
        ("ltm virtual v {\n}", 'Parsing Error: Error { input: "}", code: IsNot }'),
        # A word list's word longer than a scan's window ends at its brace.
        ("ltm virtual 9 {" + LONG_WORD, f'Parsing Error: Error {{ input: "{LONG_WORD}", code: IsNot }}'),
    ],
    ids=["empty-body", "long-word-before-a-brace"],
)
def test_virtual_parse_error_text(text, message):
    with pytest.raises(RuntimeError) as e:
        Virtual(text)
    assert str(e.value) == message


def test_virtual_ignores_text_after_the_block():
    v = Virtual(VIRTUAL_TEXT + "ltm virtual /Common/second {\n    mask 1\n}\n")
    assert str(v.name) == "/Common/vs_web"


# ---- Virtual: attributes -------------------------------------------------------------


def test_virtual_new_default():
    v = Virtual.new_default()
    assert str(v) == "VS:  , destination: "
    assert repr(v).startswith("VS: 0x") and repr(v).endswith(", name:  , destination: ")
    for name in ("description", "partition", "ip_protocol", "mask", "translate_address", "translate_port", "source"):
        assert getattr(v, name) == ""
    for name in ("creation_time", "last_modified_time", "persist", "fallback_persistance", "fw_enforced_policy"):
        assert getattr(v, name) is None
    for name in ("profiles", "vlans", "rules", "policies", "security_log_profiles"):
        assert getattr(v, name) == []
    assert v.vlans_enabled is False and v.disabled is False
    assert str(v.snat) == "type: , pool: "


def test_virtual_text_forms(virtual):
    assert str(virtual) == "VS: /Common/vs_web , destination: /Common/10.0.0.1:443"
    assert repr(virtual).startswith("VS: 0x")
    assert repr(virtual).endswith(", name: /Common/vs_web , destination: /Common/10.0.0.1:443")


@pytest.mark.parametrize(
    "assigned,stored,partition",
    [
        ("/Common/vs1", "/Common/vs1", "Common"),
        ("  /Part1/vs2  ", "/Part1/vs2", "Part1"),
        ("Part1/vs2", "Part1/vs2", "Part1"),
        ("vs2", "vs2", ""),
        ("a b", "a b", ""),
        ("\u00a0/P/n\u2003", "/P/n", "P"),
    ],
    ids=["full", "trimmed", "no-leading-slash", "no-partition", "no-match", "unicode-space"],
)
def test_virtual_name_setter_moves_partition(assigned, stored, partition):
    v = Virtual.new_default()
    v.partition = "before"
    v.name = assigned
    assert str(v.name) == stored
    assert v.partition == partition


def test_virtual_partition_follows_only_the_name(virtual):
    block_with_partition = Virtual("ltm virtual /Common/vs1 {\n    partition Shared\n}\n")
    assert block_with_partition.partition == "Shared"
    virtual.destination = " /Other/10.0.0.1:80 "
    virtual.pool = "\t/Other/p "
    assert str(virtual.destination) == "/Other/10.0.0.1:80" and str(virtual.pool) == "/Other/p"
    assert virtual.partition == ""
    virtual.partition = "X"
    assert str(virtual.name) == "/Common/vs_web"
    virtual.description = " d "
    assert virtual.description == " d "


@pytest.mark.parametrize("attr", ["name", "destination", "pool"])
def test_virtual_path_setters_take_text_only(virtual, attr):
    with pytest.raises(TypeError) as e:
        setattr(virtual, attr, getattr(virtual, attr))
    assert str(e.value) == "'LtmPath' object cannot be converted to 'PyString'"
    setattr(virtual, attr, str(getattr(virtual, attr)))
    assert virtual.partition == ("Common" if attr == "name" else "")


def test_virtual_records_assign_back_unchanged(virtual):
    before = (virtual.snat.type_, [p.name for p in virtual.profiles], virtual.persist.name, virtual.policies)
    virtual.snat = virtual.snat
    virtual.persist = virtual.persist
    virtual.profiles = virtual.profiles
    virtual.policies = virtual.policies
    assert (virtual.snat.type_, [p.name for p in virtual.profiles], virtual.persist.name, virtual.policies) == before


def test_virtual_optional_texts():
    v = Virtual.new_default()
    v.creation_time = ""
    assert v.creation_time == ""
    v.creation_time = None
    assert v.creation_time is None


@pytest.mark.parametrize(
    "value,exc,text",
    [
        ([["p1", ["l1"]]], TypeError, "'list' object cannot be converted to 'PyTuple'"),
        ([("p1",)], ValueError, "expected tuple of length 2, but got tuple of length 1"),
        ([("p1", "l1")], TypeError, "a 'str' cannot be taken as a list of values; pass a list or a tuple"),
        ([(1, [])], TypeError, "'int' object cannot be converted to 'PyString'"),
        ("p1", TypeError, "a 'str' cannot be taken as a list of values; pass a list or a tuple"),
    ],
    ids=["list-pair", "short-tuple", "str-lines", "int-name", "str"],
)
def test_virtual_policies_refusals(value, exc, text):
    v = Virtual.new_default()
    v.policies = [("keep", [])]
    with pytest.raises(exc) as e:
        v.policies = value
    assert str(e.value) == text
    assert v.policies == [("keep", [])]


def test_virtual_policies_round_trip():
    v = Virtual.new_default()
    v.policies = [("p1", ["l1", "l2"]), ("p2", ())]
    assert v.policies == [("p1", ["l1", "l2"]), ("p2", [])]
    assert type(v.policies[0]) is tuple


def test_virtual_profiles_refuse_other_classes(virtual):
    with pytest.raises(TypeError) as e:
        virtual.profiles = [virtual.snat]
    assert str(e.value) == "'Snat' object cannot be converted to 'Profile'"
    assert len(virtual.profiles) == 2
