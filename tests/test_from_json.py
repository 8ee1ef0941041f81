"""from_json of the ten record classes: messages with their positions, the
accepted shapes, the reader defaults and leaks (round trips: test_readers)."""
import pytest

from vantrel import LTM, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

from conftest import RECORD_CLASSES, SANITIZED, DataGroup, Profile, assert_flat

VS4 = '"name":"n","destination":"d","ip-protocol":"tcp","mask":"m"'


def expected(marked, message):
    """The text without its "^" and the message placed where the caret was."""
    at = marked.index("^")
    text = marked[:at] + marked[at + 1:]
    before = text[:at].encode()
    line = before.count(b"\n") + 1
    column = len(before) - (before.rfind(b"\n") + 1)
    return text, f"{message} at line {line} column {column}"


MESSAGES = [
    # (id, class, text with "^" where the error is placed, message)
    ("empty", partition, "^", "EOF while parsing a value"),
    ("blanks", Pool, "   ^", "EOF while parsing a value"),
    ("trailing", partition, '{"name":"a"} x^', "trailing characters"),
    ("null record", partition, "null^", "invalid type: null, expected struct Partition"),
    ("string record", partition, '"p"^', 'invalid type: string "p", expected struct Partition'),
    ("bare word", Snat, "x^", "expected value"),
    ("no colon", Profile, '{"name" "^a"}', "expected `:`"),
    ("no comma", Profile, '{"name":"a" "^x"}', "expected `,` or `}`"),
    ("comma first", Profile, "{,^}", "key must be a string"),
    ("trailing comma in object", Profile, '{"name":"a",}^', "trailing comma"),
    ("trailing comma in array", partition, '["a",1,"d",]^', "trailing comma"),
    ("array with four values", partition, '["a",1,"d","^x"]', "trailing characters"),
    ("eof in object", Profile, '{"name":"a"^', "EOF while parsing an object"),
    ("eof in list", SnatPool, '{"name":"s","members":["a"^', "EOF while parsing a list"),
    ("eof in string", Profile, '{"name":"a^', "EOF while parsing a string"),
    ("misspelt null", Profile, '{"name":"a","context":nul}^', "expected ident"),
    ("bad escape", Profile, '{"name":"a\\q^"}', "invalid escape"),
    ("control character", Profile, '{"name":"a\t^"}',
     "control character (\\u0000-\\u001F) found while parsing a string"),
    ("lone low surrogate", Profile, '{"name":"\\udc00^"}', "lone leading surrogate in hex escape"),
    ("high surrogate alone", Profile, '{"name":"\\ud800"^}', "unexpected end of hex escape"),
    ("high surrogate then other", Profile, '{"name":"\\ud800\\u0041^"}', "lone leading surrogate in hex escape"),
    ("leading zero", PoolMember, '{"name":"m","ratio":01^}', "invalid number"),
    ("number out of range", PoolMember, '{"name":"m","ratio":1e999^}', "number out of range"),
    ("ratio 65536", PoolMember, '{"name":"m","ratio":65536^}', "invalid value: integer `65536`, expected u16"),
    ("ratio -1", PoolMember, '{"name":"m","ratio":-1^}', "invalid value: integer `-1`, expected u16"),
    ("ratio 1.0", PoolMember, '{"name":"m","ratio":1.0^}', "invalid type: floating point `1.0`, expected u16"),
    ("ratio -0", PoolMember, '{"name":"m","ratio":-0^}', "invalid type: floating point `-0.0`, expected u16"),
    ("ratio 1e16", PoolMember, '{"name":"m","ratio":1e16^}', "invalid type: floating point `1e16`, expected u16"),
    ("ratio 1.5e-7", PoolMember, '{"name":"m","ratio":1.5e-7^}',
     "invalid type: floating point `1.5e-7`, expected u16"),
    ("ratio string", PoolMember, '{"name":"m","ratio":"5"^}', 'invalid type: string "5", expected u16'),
    ("ratio list", PoolMember, '{"name":"m","ratio":^[5]}', "invalid type: sequence, expected u16"),
    ("fqdn null", PoolMember, '{"name":"m","fqdn":null^}', "invalid type: null, expected struct MemberFqdn"),
    ("description null", Pool, '{"name":"p","description":null^}', "invalid type: null, expected a string"),
    ("members map", Pool, '{"name":"p","members":^{}}', "invalid type: map, expected a sequence"),
    ("member without name", Pool, '{"name":"p","members":[{"name":"a"},{"ratio":2}^]}', "missing field `name`"),
    ("records value", DataGroup, '{"type":"t","records":{"k":true^}}',
     "invalid type: boolean `true`, expected a string"),
    ("records list", DataGroup, '{"type":"t","records":^[]}', "invalid type: sequence, expected a map"),
    ("name twice", Pool, '{"name":"p","name" ^:5}', "duplicate field `name`"),
    ("missing name", Pool, '{"Name":"p"}^', "missing field `name`"),
    ("data group empty object", DataGroup, "{}^", "missing field `type`"),
    ("data group empty array", DataGroup, "[]^", "invalid length 3, expected struct DataGroup with 4 elements"),
    ("partition empty array", partition, "[ ]^", "invalid length 0, expected struct Partition with 3 elements"),
    ("ltm missing", LTM, '{"data_groups":[],"pools":[]}^', "missing field `partitions`"),
    ("ltm two values", LTM, "[[],[]]^", "invalid length 2, expected struct LTM with 5 elements"),
    ("ltm virtual without mask", LTM,
     '{"partitions":[],"virtual_servers":[{"name":"n","destination":"d","ip-protocol":"t"}^],"pools":[]}',
     "missing field `mask`"),
    ("snat without type", Snat, '{"pool":"p"}^', "missing field `type`"),
    ("snat pool null", Snat, '{"type":"t","pool":null^}', "invalid type: null, expected a string"),
    ("profile empty array", Profile, "[]^", "invalid length 0, expected struct Profile with 2 elements"),
    ("virtual empty", Virtual, "{}^", "missing field `name`"),
    ("virtual creation-time twice", Virtual, '{"creation-time":null,"creation-time"^:"x"}',
     "duplicate field `creation-time`"),
    ("virtual flag string", Virtual, "{" + VS4 + ',"vlans_enabled":"true"^}',
     'invalid type: string "true", expected a boolean'),
    ("virtual flag one", Virtual, "{" + VS4 + ',"disabled":1^}', "invalid type: integer `1`, expected a boolean"),
    ("virtual snat null", Virtual, "{" + VS4 + ',"source-address-translation":null^}',
     "invalid type: null, expected struct Snat"),
    ("virtual persist string", Virtual, "{" + VS4 + ',"persist":"cookie"^}',
     'invalid type: string "cookie", expected struct Persistence'),
    ("virtual persist empty", Virtual, "{" + VS4 + ',"persist":{}^}', "missing field `name`"),
    ("virtual profile without name", Virtual, "{" + VS4 + ',"profiles":[{"name":"a"},{"context":"c"}^]}',
     "missing field `name`"),
    ("virtual policy empty", Virtual, "{" + VS4 + ',"policies":[[]^]}', "invalid length 0, expected a tuple of size 2"),
    ("virtual policy one", Virtual, "{" + VS4 + ',"policies":[["a"]^]}',
     "invalid length 1, expected a tuple of size 2"),
    ("virtual policy three", Virtual, "{" + VS4 + ',"policies":[["a",[],"^x"]]}', "trailing characters"),
    ("virtual policy map", Virtual, "{" + VS4 + ',"policies":[^{}]}', "invalid type: map, expected a tuple of size 2"),
    ("virtual array two", Virtual, '["n","d"]^', "invalid length 4, expected struct Virtual with 23 elements"),
    ("virtual array seven", Virtual, '["n","d","","","tcp",null,null]^',
     "invalid length 10, expected struct Virtual with 23 elements"),
    ("multi-line", partition, '{"name":"a",\n"description":"d",\n"\u00e9":1,"default-route-domain":x^}',
     "expected value"),
]


@pytest.mark.parametrize("cls,marked,message", [m[1:] for m in MESSAGES], ids=[m[0] for m in MESSAGES])
def test_message(cls, marked, message):
    text, want = expected(marked, message)
    with pytest.raises(RuntimeError) as e:
        cls.from_json(text)
    assert str(e.value) == want


def test_argument_errors():
    with pytest.raises(TypeError) as e:
        Profile.from_json()
    assert str(e.value) == "Profile.from_json() missing 1 required positional argument: 'json'"
    with pytest.raises(TypeError) as e:
        Pool.from_json(b"{}")
    assert str(e.value).startswith("argument 'json': ")
    with pytest.raises(UnicodeEncodeError):
        Pool.from_json('{"name":"\ud800"}')
    assert Pool.from_json(json='{"name":"p"}').name.val() == "p"


@pytest.mark.parametrize("cls", RECORD_CLASSES, ids=lambda c: c.__name__)
def test_every_class_refuses_a_number(cls):
    with pytest.raises(RuntimeError) as e:
        cls.from_json("5")
    record = "Partition" if cls is partition else cls.__name__
    assert str(e.value) == f"invalid type: integer `5`, expected struct {record} at line 1 column 1"


def test_pool_member_defaults_are_what_writers_leave_out():
    m = PoolMember.from_json('{"name":" m "}')
    assert m.name.val() == " m "
    assert (m.ratio, m.monitor, m.priority_group, m.destination, m.session, m.state) == (1, "default", 0, "", "", "")
    assert (m.fqdn.autopopulate, m.fqdn.name) == ("disabled", "none")
    empty = PoolMember.from_json('{"name":"m","fqdn":{}}').fqdn
    assert (empty.autopopulate, empty.name) == ("", "")
    assert PoolMember.from_json('{"name":"m","ratio":0}').ratio == 0


def test_shapes_keyed_and_positional():
    pool = Pool.from_json('{"name":"p","members":[{"name":"a","ratio":2},["b","10.0.0.1:80",3]],'
                          '"min-active-members":1,"unknown":{"x":[1,{"y":null}]}}')
    assert [m.name.val() for m in pool.members] == ["a", "b"]
    assert (pool.members[0].ratio, pool.members[1].ratio, pool.members[1].priority_group) == (2, 1, 3)
    assert pool.members[1].destination == "10.0.0.1:80"
    assert (pool.lb_mode, pool.monitor, pool.min_active_members) == ("round-robin", "", 1)
    assert Pool.from_json('{"name":" p "}').name.val() == " p "

    p = partition.from_json('["Tenant", 5, "d"]')
    assert (p.name, p.rd, p.description) == ("Tenant", 5, "d")
    p = partition.from_json('{"n\\u0061me":"x"}')
    assert (p.name, p.rd) == ("x", 0)

    fq = MemberFqdn.from_json("[]")
    assert (fq.autopopulate, fq.name) == ("", "")
    fq = MemberFqdn.from_json('["enabled"]')
    assert (fq.autopopulate, fq.name) == ("enabled", "")

    dg = DataGroup.from_json('{"type":"string","records":{"a":"1","b":"2","a":"3"}}')
    assert (dg.name.val(), dg.type, dg.description, dg.records) == ("", "string", "", {"a": "3", "b": "2"})

    sp = SnatPool.from_json('["s",["10.0.0.1","10.0.0.1"]]')
    assert (sp.name.val(), sp.members) == ("s", ["10.0.0.1", "10.0.0.1"])

    ltm = LTM.from_json('{"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]}')
    assert (ltm.partitions, ltm.virtual_servers, ltm.pools, ltm.snat_pools, ltm.data_groups) == ([], [], [], [], [])

    s = Snat.from_json('["automap"]')
    assert (s.type_, s.pool) == ("automap", "")
    prof = Profile.from_json('["tcp"]')
    assert (prof.name, prof.context) == ("tcp", None)


def test_virtual_shapes():
    v = Virtual.from_json("{" + VS4 + "}")
    assert (v.name.val(), v.destination.val(), v.ip_protocol, v.mask) == ("n", "d", "tcp", "m")
    assert (v.description, v.partition, v.pool.val(), v.translate_address, v.translate_port, v.source) == \
        ("", "", "", "", "", "")
    assert (v.creation_time, v.last_modified_time, v.persist, v.fallback_persistance, v.fw_enforced_policy) == \
        (None, None, None, None, None)
    assert (v.profiles, v.vlans, v.rules, v.policies, v.security_log_profiles) == ([], [], [], [], [])
    assert (v.vlans_enabled, v.disabled, v.snat.type_, v.snat.pool) == (False, False, "", "")

    v = Virtual.from_json('{"name":"/Tenant/v","destination":"d","ip-protocol":"tcp","mask":"m",'
                          '"creation-time":null,"persist":["cookie"],"profiles":[{"name":"a"},["b","c"]],'
                          '"policies":[["p1",["x","y"]],["p2",[]]],"vlans-enabled":true,"disabled":true}')
    assert v.partition == ""  # not derived from the name
    assert v.creation_time is None
    assert (v.persist.name, v.persist.default) == ("cookie", None)
    assert [(p.name, p.context) for p in v.profiles] == [("a", None), ("b", "c")]
    assert [tuple(p) for p in v.policies] == [("p1", ["x", "y"]), ("p2", [])]
    assert (v.vlans_enabled, v.disabled) == (False, True)

    v = Virtual.from_json('["n","d","","","tcp",null,"t",[],null,null,"m"]')
    assert (v.mask, v.last_modified_time, v.persist) == ("m", "t", None)


# ---- leaks ----------------------------------------------------------------------

REPEAT = 1_000 if SANITIZED else 10_000

LEAK_CASES = [
    ("valid pool", Pool, '{"name":"p","members":[{"name":"a","fqdn":{"autopopulate":"enabled","name":"x"}}]}'),
    ("valid virtual", Virtual, "{" + VS4 + ',"profiles":[["a","b"]],"policies":[["p",["x"]]],"persist":{"name":"c"}}'),
    ("valid data group", DataGroup, '{"type":"t","records":{"k":"v","k":"w"}}'),
    ("missing field", Virtual, '{"profiles":[{"name":"a"}]}'),
    ("bad value deep", LTM, '{"partitions":[{"name":"a"}],"pools":[{"name":"p","members":[{"name":"m","ratio":-1}]}]}'),
    ("syntax error", Pool, '{"name":"p","members":[{"name":"\\ud800"}]}'),
    ("type error", Pool, b"{}"),
]


@pytest.mark.parametrize("cls,text", [c[1:] for c in LEAK_CASES], ids=[c[0] for c in LEAK_CASES])
def test_no_leak(cls, text):
    def op():
        try:
            cls.from_json(text)
        except (RuntimeError, TypeError):
            pass

    assert_flat(op, [text], repeat=REPEAT)
