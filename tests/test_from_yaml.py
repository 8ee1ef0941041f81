"""from_yaml of every record class: the error texts with their paths and
positions, the defaults, aliases, round trips through to_yaml, hostile texts
and leaks."""
import os
import subprocess
import sys
import time

import pytest

import vantrel
from vantrel import LTM, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

from conftest import SANITIZED, DataGroup, Profile, assert_flat, round_trip_samples, state

VS = "name: v\ndestination: d\nip-protocol: tcp\nmask: m\n"
LISTS = "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n"
# An LTM in most of the shapes YAML allows: block and flow collections, quoted
# and block scalars, tags, anchors and aliases, directives and markers.
SAMPLE = """%YAML 1.1
---
partitions:
- {name: Common, default-route-domain: 0x0}
- name: "T\u00e9nant"
  description: |
    multi
    line
virtual_servers:
- name: /Common/v
  destination: /Common/1.1.1.1:80
  ip-protocol: tcp
  mask: 255.255.255.255
  profiles: [{name: tcp, context: all}, {name: http}]
  persist: &per {name: cookie, default: !!null ~}
  policies: [[p, ["l\u00e9", 'q''r']]]
  vlans_enabled: true
  source-address-translation: {type: automap}
  rules: [a, 'b', "c"]
pools: [&pool {name: p, members: [{name: m, ratio: 0x10, fqdn: {autopopulate: enabled}}]}, *pool]
snat_pools:
- name: s
  members: [a, b]
data_groups:
- type: ip
  records:
    ? a
    b: c
    10.0.0.0/8: >-
      folded
      text
...
"""
MORE_THAN_ONE = "deserializing from YAML containing more than one document is not supported"


def error_of(cls, text):
    with pytest.raises(RuntimeError) as info:
        cls.from_yaml(text)
    return str(info.value)


# ---- messages ---------------------------------------------------------------------------------

ERRORS = [
    # whole texts and documents
    (Pool, "", "missing field `name`", "empty-pool"),
    (LTM, "", "missing field `partitions`", "empty-ltm"),
    (DataGroup, "", "missing field `type`", "empty-data-group"),
    (Snat, "", "missing field `type`", "empty-snat"),
    (Virtual, "", "missing field `name`", "empty-virtual"),
    (Profile, "", "missing field `name`", "empty-profile"),
    (SnatPool, "", "missing field `name`", "empty-snat-pool"),
    (PoolMember, "", "missing field `name`", "empty-member"),
    (partition, "\n", "missing field `name` at line 2 column 1", "line-break"),
    (partition, "# none", "missing field `name` at line 2 column 1", "comment"),
    (Virtual, "---", "missing field `name` at line 2 column 1", "document-start-alone"),
    (Virtual, "---\n" + VS[:-len("mask: m\n")], "missing field `mask` at line 2 column 1", "missing-mask-after-start"),
    (Virtual, VS[:-len("mask: m\n")], "missing field `mask`", "missing-mask-at-start"),
    (Pool, "--- ~", "invalid type: unit value, expected struct Pool at line 1 column 5", "tilde"),
    (Pool, "- a", "invalid type: sequence, expected struct Pool", "sequence"),
    (Pool, "abc", 'invalid type: string "abc", expected struct Pool', "plain-text"),
    (Pool, "5", "invalid type: integer `5`, expected struct Pool", "integer"),
    (Pool, "''", 'invalid type: string "", expected struct Pool', "quoted-empty"),
    (partition, "name: a\n---\nname: b\n", MORE_THAN_ONE, "two-documents"),
    (partition, "name: a\n---\n", MORE_THAN_ONE, "trailing-document-start"),
    (partition, "name: a\n---\n[x: {\n", MORE_THAN_ONE, "malformed-second-document"),
    (partition, "{name: a}\n@\n",
     "found character that cannot start any token at line 2 column 1, while scanning for the next token",
     "syntax-error-after-record"),
    (partition, "\na: 1\n- b\n",
     "did not find expected key at line 3 column 1, while parsing a block mapping at line 2 column 1",
     "problem-and-context"),
    (Pool, "name: [a", "name: invalid type: sequence, expected a string at line 1 column 7", "unclosed-text-value"),
    (SnatPool, "members: [a",
     "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 10",
     "unclosed-list"),
    (Pool, "name: a\0b", "control characters are not allowed at position 7", "nul"),
    (Pool, "\x7fname: a", "control characters are not allowed", "control-first"),
    (Pool, "\ufeffname: [a]", "name: invalid type: sequence, expected a string at line 1 column 7", "byte-order-mark"),
    (Pool, "\ufeffname: a\0", "control characters are not allowed at position 10", "byte-order-mark-counts-bytes"),
    # record logic
    (Pool, "name: a\nname: [x]\n", "duplicate field `name`", "duplicate-second-value-unread"),
    (Pool, "name: p\nmembers:\n  - name: m\n    name: n\n", "members[0]: duplicate field `name` at line 3 column 5",
     "duplicate-nested"),
    (Pool, "[a]: 1\n", "invalid type: sequence, expected field identifier", "sequence-key"),
    (Pool, "Name: a\n'name ': b\n<<: {name: c}\nName: [x]\n", "missing field `name`", "unlisted-keys"),
    (Pool, "x: &k name\n*k : [a]\n", "?: invalid type: sequence, expected a string at line 2 column 6", "alias-key"),
    # value kinds
    (PoolMember, "name: m\nratio: 65536", "ratio: invalid value: integer `65536`, expected u16 at line 2 column 8",
     "u16-too-large"),
    (PoolMember, "name: m\nratio: 0x10000", "ratio: invalid value: integer `65536`, expected u16 at line 2 column 8",
     "u16-hex-too-large"),
    (PoolMember, "name: m\nratio: -1", "ratio: invalid type: integer `-1`, expected u16 at line 2 column 8",
     "u16-negative"),
    (PoolMember, "name: m\nratio: -0", "ratio: invalid type: integer `0`, expected u16 at line 2 column 8",
     "u16-negative-zero"),
    (PoolMember, "name: m\nratio: 007", 'ratio: invalid type: string "007", expected u16 at line 2 column 8',
     "u16-leading-zero"),
    (PoolMember, "name: m\nratio: '5'", 'ratio: invalid type: string "5", expected u16 at line 2 column 8',
     "u16-quoted"),
    (PoolMember, "name: m\nratio: 1.5", "ratio: invalid type: floating point `1.5`, expected u16 at line 2 column 8",
     "u16-float"),
    (PoolMember, "name: m\nratio: .inf", "ratio: invalid type: floating point `inf.0`, expected u16 at line 2 column 8",
     "u16-inf"),
    (PoolMember, "name: m\nratio:", "ratio: invalid type: unit value, expected u16 at line 2 column 7", "u16-empty"),
    (PoolMember, "name: m\nratio: 18446744073709551616",
     "ratio: invalid type: integer `18446744073709551616` as u128, expected u16 at line 2 column 8", "u16-u128"),
    (PoolMember, "name: m\nratio: !!int x",
     'ratio: invalid value: string "x", expected an integer at line 2 column 8', "u16-int-tag"),
    (PoolMember, "name: m\nfqdn: null",
     "fqdn: invalid type: unit value, expected struct MemberFqdn at line 2 column 7", "fqdn-null"),
    (Pool, "name: p\nmembers:\n- name: a\n- ratio: 1\n", "members[1]: missing field `name` at line 4 column 3",
     "member-without-name"),
    (SnatPool, "name: s\nmembers: ~", "members: invalid type: unit value, expected a sequence at line 2 column 10",
     "members-tilde"),
    (LTM, "pools: [{}]", "pools[0]: missing field `name` at line 1 column 9", "ltm-pool-before-own-keys"),
    (LTM, "virtual_servers:\n  - " + VS[:-len("mask: m\n")].replace("\n", "\n    "),
     "virtual_servers[0]: missing field `mask` at line 2 column 5", "ltm-virtual-without-mask"),
    (DataGroup, "type: t\nrecords:\n  10.1.1.1: {a: b}\n",
     "records.10.1.1.1: invalid type: map, expected a string at line 3 column 13", "record-value-map"),
    (Virtual, VS + "creation-time: [a]\n",
     "creation-time: invalid type: sequence, expected a string at line 5 column 16", "optional-sequence"),
    (Virtual, VS + "creation-time: !!null\n", 'invalid value: string "", expected null', "null-tag-empty"),
    (Virtual, "---\n" + VS + "creation-time: !!null x\n", 'invalid value: string "x", expected null at line 2 column 1',
     "null-tag-text"),
    (Virtual, VS + "creation-time: ~\ncreation-time: x\n", "duplicate field `creation-time`", "null-fills-slot"),
    (Virtual, VS + "vlans_enabled: 'true'\n",
     'vlans_enabled: invalid type: string "true", expected a boolean at line 5 column 16', "flag-quoted"),
    (Virtual, VS + "vlans_enabled: yes\n",
     'vlans_enabled: invalid type: string "yes", expected a boolean at line 5 column 16', "flag-yes"),
    (Virtual, VS + "vlans_enabled: 1\n",
     "vlans_enabled: invalid type: integer `1`, expected a boolean at line 5 column 16", "flag-one"),
    (Virtual, VS + "vlans: [[a]]\n", "vlans[0]: invalid type: sequence, expected a string at line 5 column 9",
     "vlan-sequence"),
    (Virtual, VS + "profiles: [tcp]\n",
     'profiles[0]: invalid type: string "tcp", expected struct Profile at line 5 column 12', "profile-word"),
    (Virtual, VS + "profiles: [{name: a}, {name: b}, {context: c}]\n",
     "profiles[2]: missing field `name` at line 5 column 34", "third-profile"),
    (Virtual, VS + "persist: cookie\n",
     'persist: invalid type: string "cookie", expected struct Persistence at line 5 column 10', "persist-word"),
    (Virtual, VS + "persist: {}\n", "persist: missing field `name` at line 5 column 10", "persist-empty-map"),
    (Virtual, VS + "source-address-translation: ~\n",
     "source-address-translation: invalid type: unit value, expected struct Snat at line 5 column 29", "snat-tilde"),
    (Virtual, VS + "policies:\n- [p]\n",
     "policies[0]: invalid length 1, expected a tuple of size 2 at line 6 column 3", "policy-one"),
    (Virtual, VS + "policies:\n-\n", "policies[0]: invalid length 0, expected a tuple of size 2 at line 6 column 2",
     "policy-empty"),
    (Virtual, VS + "policies: [[p, [a], x]]\n",
     "policies[0]: invalid length 3, expected sequence of 2 elements at line 5 column 12", "policy-three"),
    (Virtual, VS + "policies: [{a: b}]\n",
     "policies[0]: invalid type: map, expected a tuple of size 2 at line 5 column 12", "policy-map"),
    (Virtual, VS + "policies: [[p, x]]\n",
     'policies[0][1]: invalid type: string "x", expected a sequence at line 5 column 16', "policy-lines-text"),
    (Profile, "tcp", 'invalid type: string "tcp", expected struct Profile', "profile-from-word"),
    (Profile, "context: c", "missing field `name`", "profile-without-name"),
    # aliases
    (Pool, "x: [*nope]\nname: a\n", "unknown anchor at line 1 column 5", "unknown-anchor-in-skipped-value"),
    (Pool, "name: *nope", "unknown anchor at line 1 column 7", "unknown-anchor"),
    (LTM, "skip: &p {name: a, members: [{name: m, ratio: x}]}\n" + LISTS.replace("pools: []", "pools: [*p]", 1),
     'pools[0].members[0].ratio: invalid type: string "x", expected u16 at line 1 column 47',
     "error-inside-anchored-node"),
]


@pytest.mark.parametrize("cls, text, message", [pytest.param(*e[:3], id=e[3]) for e in ERRORS])
def test_error_message(cls, text, message):
    assert error_of(cls, text) == message


def test_argument_errors():
    with pytest.raises(TypeError) as info:
        Pool.from_yaml(b"name: p")
    assert str(info.value) == "argument 'yaml': 'bytes' object cannot be converted to 'PyString'"
    with pytest.raises(TypeError):
        Pool.from_yaml()
    with pytest.raises(TypeError):
        Pool.from_yaml("name: p", "x")
    assert str(Pool.from_yaml(yaml="name: p").name) == "p"


# ---- what reads ---------------------------------------------------------------------------

def test_defaults_of_a_bare_member_are_what_the_writers_leave_out():
    m = PoolMember.from_yaml("name: m")
    assert (m.ratio, m.monitor, m.priority_group) == (1, "default", 0)
    assert (m.fqdn.autopopulate, m.fqdn.name) == ("disabled", "none")
    fqdn = PoolMember.from_yaml("name: m\nfqdn:").fqdn
    assert (fqdn.autopopulate, fqdn.name) == ("", "")
    empty = MemberFqdn.from_yaml("")
    assert (empty.autopopulate, empty.name) == ("", "")


def test_pool_defaults_are_what_the_writers_leave_out():
    pool = Pool.from_yaml("name: ' p'\nmembers:")
    assert str(pool.name) == " p" and pool.members == []
    assert pool.lb_mode == "round-robin"
    assert pool.get_partition(default_partition="X") == "Common"


def test_virtual_with_only_required_keys():
    v = Virtual.from_yaml(VS)
    assert (str(v.name), str(v.destination), v.ip_protocol, v.mask) == ("v", "d", "tcp", "m")
    assert (v.description, v.partition, str(v.pool), v.translate_address, v.translate_port, v.source) == ("",) * 6
    assert v.persist is None and v.creation_time is None and v.last_modified_time is None
    assert v.fallback_persistance is None and v.fw_enforced_policy is None
    assert v.profiles == [] and v.vlans == [] and v.rules == [] and v.policies == [] and v.security_log_profiles == []
    assert (v.vlans_enabled, v.disabled) == (False, False)
    assert (v.snat.type_, v.snat.pool) == ("", "")


def test_plain_scalars_are_stored_as_written():
    v = Virtual.from_yaml("name: 80\ndestination: ~\nip-protocol: 6\nmask: 255.255.255.0\ndescription:\n"
                          "partition: null\nvlans: [1, true, ~, 0x10]\n")
    assert (str(v.name), str(v.destination), v.ip_protocol, v.mask) == ("80", "~", "6", "255.255.255.0")
    assert (v.description, v.partition) == ("", "null")
    assert v.vlans == ["1", "true", "~", "0x10"]


@pytest.mark.parametrize("value, expected", [
    ("", None), (" ~", None), (" null", None), (" NULL", None), (" !!null ~", None), (" ''", ""),
    (" 'null'", "null"), (" 2023-01-10:08:00:00", "2023-01-10:08:00:00"),
])
def test_optional_texts(value, expected):
    assert Virtual.from_yaml(VS + "creation-time:" + value).creation_time == expected


@pytest.mark.parametrize("value, expected", [
    ("true", True), ("True", True), ("TRUE", True), ("false", False), ("False", False), ("FALSE", False),
    ("!!str true", True),
])
def test_flags(value, expected):
    assert Virtual.from_yaml(VS + "vlans_enabled: " + value).vlans_enabled is expected


def test_virtual_nested_kinds():
    v = Virtual.from_yaml(VS + "profiles:\n- name: tcp\n- {name: http, context: clientside}\n"
                               "persist: {name: cookie, default: ~}\nsource-address-translation: {type: automap}\n"
                               "policies:\n- [p1, [l1, l2]]\n- [p2, []]\n")
    assert [(p.name, p.context) for p in v.profiles] == [("tcp", None), ("http", "clientside")]
    assert (v.persist.name, v.persist.default) == ("cookie", None)
    assert (v.snat.type_, v.snat.pool) == ("automap", "")
    assert v.policies == [("p1", ["l1", "l2"]), ("p2", [])]


def test_ltm_holds_exactly_the_lists_given():
    ltm = LTM.from_yaml("partitions:\nvirtual_servers:\npools:\nsnat_pools:\ndata_groups:\n")
    assert (ltm.partitions, ltm.virtual_servers, ltm.pools, ltm.snat_pools, ltm.data_groups) == ([],) * 5


def test_data_group_records_keep_the_last_value():
    g = DataGroup.from_yaml("type: ip\nrecords:\n  a: 1\n  b: x\n  a: 3\n")
    assert g.records == {"a": "3", "b": "x"}


def test_a_leading_byte_order_mark_is_dropped():
    for text in ("\ufeffname: a\ndescription: b\n", "\ufeff---\nname: a\ndescription: b\n"):
        p = partition.from_yaml(text)
        assert (p.name, p.description) == ("a", "b"), text


def test_keys_match_on_their_decoded_text():
    for text in ('"n\\x61me": a', "'name': a", "!!str name: a", "x: &k name\n*k : a"):
        assert partition.from_yaml(text).name == "a", text


def test_aliases_read_the_anchored_node_in_place():
    ltm = LTM.from_yaml(LISTS.replace("pools: []", "pools:\n- &p {name: a, members: [&m {name: m, ratio: 3}, *m]}\n- *p", 1))
    assert len(ltm.pools) == 2
    assert state(ltm.pools[0]) == state(ltm.pools[1])
    assert [m.ratio for m in ltm.pools[0].members] == [3, 3]
    skipped = LTM.from_yaml("x: &p {name: b}\n" + LISTS.replace("pools: []", "pools: [*p]", 1))
    assert [str(p.name) for p in skipped.pools] == ["b"]


# ---- round trips ---------------------------------------------------------------------------

@pytest.mark.parametrize("name", list(round_trip_samples()))
def test_round_trip_of_every_record_type(name):
    obj = round_trip_samples()[name]
    back = type(obj).from_yaml(obj.to_yaml())
    assert state(back) == state(obj)
    assert back.to_yaml() == obj.to_yaml()


# ---- hostile texts ---------------------------------------------------------------------------

def many(unit, n):
    return unit * n


def hostile_texts():
    yield "nested-aliases", ("x: &t m\ny: &s {name: s, members: [" + many("*t, ", 999) + "*t]}\n"
                             + LISTS.replace("snat_pools: []", "snat_pools: [" + many("*s, ", 999) + "*s]"))
    yield "large-anchored-node", ("x: &big [" + many("a, ", 19_999) + "a]\n" + LISTS.replace("snat_pools: []", "snat_pools:\n" + many("- {name: s, members: *big}\n", 200)))
    yield "long-anchored-text", "x: &t " + "a" * 1_000_000 + "\nname: s\nmembers: [" + many("*t, ", 20_000) + "*t]\n"
    yield "nested-brackets", "[" * 1_000_000
    yield "nested-brackets-as-value", "name: a\nx: " + "[" * 1_000_000
    yield "nested-flow-maps", "{a: " * 1_000_000
    yield "nested-block-sequences", "- " * 1_000_000


@pytest.mark.parametrize("text", [t for _, t in hostile_texts()], ids=[i for i, _ in hostile_texts()])
def test_hostile_texts_fail_quickly(text):
    start = time.perf_counter()
    for cls in (LTM, SnatPool):
        with pytest.raises(RuntimeError):
            cls.from_yaml(text)
    if not SANITIZED:
        assert time.perf_counter() - start < 2.0


def test_alias_budget_messages():
    texts = dict(hostile_texts())
    for name in ("nested-aliases", "large-anchored-node"):
        assert error_of(LTM, texts[name]) == "repetition limit exceeded"
    assert error_of(SnatPool, texts["long-anchored-text"]) == "repetition limit exceeded"
    assert error_of(SnatPool, texts["nested-brackets-as-value"]) == "recursion limit exceeded at line 2 column 1027"


def test_aliases_to_a_long_text_read_up_to_the_byte_floor():
    # A short document may repeat one long text through many aliases: the
    # replayed bytes are bounded by at least 64 MiB, not only by 100 times
    # the document's own text.
    pool = SnatPool.from_yaml("name: s\nmembers: [&a " + "m" * 1000 + ", " + ", ".join(["*a"] * 150) + "]\n")
    assert pool.members == ["m" * 1000] * 151
    value = "v" * 2000
    records = "".join(f"  k{i}: *a\n" for i in range(1, 151))
    dg = DataGroup.from_yaml(f"name: d\ntype: string\nrecords:\n  k0: &a {value}\n{records}")
    assert len(dg.records) == 151 and set(dg.records.values()) == {value}
    # 2,000 copies of 1 MB pass the floor.
    big = "x: &t " + "a" * 1_000_000 + "\nname: s\nmembers: [" + ", ".join(["*t"] * 2000) + "]\n"
    assert error_of(SnatPool, big) == "repetition limit exceeded"


def aliased(key, anchored, alias, count):
    """An LTM whose list `key` holds `count` aliases to `anchored`, which
    stands under an unlisted key."""
    return f"x: &a {anchored}\n" + LISTS.replace(f"{key}: []", f"{key}: [" + ", ".join([alias] * count) + "]", 1)


# Each replayed event makes a record of hundreds of bytes from a byte or two
# of scalar: texts of 0.2 to 1.6 MB that would build hundreds of MB.
BUILT_BY_ALIASES = {
    "pool-members": aliased("pools", "{name: p, members: [" + ", ".join(["{name: a}"] * 20_000) + "]}", "*a", 99),
    "virtual-servers": aliased("virtual_servers", "{name: v, destination: d, ip-protocol: tcp, mask: m}", "*a", 400_000),
    "data-group-records": aliased("data_groups", "{type: string, records: {"
                                  + ", ".join(f"k{i}: v" for i in range(20_000)) + "}}", "*a", 99),
}

# Reads the text on its standard input under an address-space limit of 256
# MiB over what the interpreter holds, and prints the outcome.
BOUNDED_CHILD = r"""
import resource, sys
sys.path.insert(0, sys.argv[1])
import vantrel
text = sys.stdin.read()
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20), resource.getrlimit(resource.RLIMIT_AS)[1]))
try:
    vantrel.LTM.from_yaml(text)
    print("read")
except (RuntimeError, MemoryError) as e:
    print(type(e).__name__, e)
"""


@pytest.mark.parametrize("name", list(BUILT_BY_ALIASES))
def test_what_aliases_build_is_refused_before_it_takes_memory(name):
    text = BUILT_BY_ALIASES[name]
    if SANITIZED:  # an address-space limit cannot be set under the sanitizer
        assert error_of(LTM, text) == "repetition limit exceeded"
        return
    child = subprocess.run([sys.executable, "-c", BOUNDED_CHILD, os.path.dirname(vantrel.__file__)],
                           input=text, capture_output=True, text=True, timeout=120)
    assert (child.stdout, child.stderr) == ("RuntimeError repetition limit exceeded\n", "")


def test_ordinary_aliases_read():
    # 150 pools whose monitor is one 1,000-character text.
    monitor = "m" * 1000
    pools = "".join(f"- name: p{i}\n  monitor: {'&t ' + monitor if i == 0 else '*t'}\n" for i in range(150))
    ltm = LTM.from_yaml(LISTS.replace("pools: []", "pools:\n" + pools, 1))
    assert [p.monitor for p in ltm.pools] == [monitor] * 150
    # 200 pools that share one list of 200 members.
    members = "[" + ", ".join(f"{{name: /Common/n{i}:80, ratio: 2}}" for i in range(200)) + "]"
    pools = "".join(f"- {{name: p{i}, members: {'&m ' + members if i == 0 else '*m'}}}\n" for i in range(200))
    ltm = LTM.from_yaml(LISTS.replace("pools: []", "pools:\n" + pools, 1))
    assert all(len(p.members) == 200 and p.members[199].ratio == 2 for p in ltm.pools)
    # 1,000 virtual servers that share their profiles, persistence and VLANs.
    first = "profiles: &p [{name: tcp}, {name: http}], persist: &c {name: cookie}, vlans: &v [external, internal]"
    servers = "".join(f"- {{name: v{i}, destination: d, ip-protocol: tcp, mask: m, "
                      + (first if i == 0 else "profiles: *p, persist: *c, vlans: *v") + "}\n" for i in range(1000))
    ltm = LTM.from_yaml(LISTS.replace("virtual_servers: []", "virtual_servers:\n" + servers, 1))
    assert {(len(v.profiles), v.persist.name, tuple(v.vlans)) for v in ltm.virtual_servers} == {
        (2, "cookie", ("external", "internal"))}
    # 12 KB of text that builds 99 pools of 1,000 members: tens of MB, within
    # the budget's floor.
    ltm = LTM.from_yaml(aliased("pools", "{name: p, members: [" + ", ".join(["{name: a}"] * 1000) + "]}", "*a", 99))
    assert len(ltm.pools) == 99 and len(ltm.pools[98].members) == 1000
    # 4.4 MB of text, nearly all aliases: what they build (about 90 MB) is
    # past the budget's floor but within 100 times the text, which the
    # budget is taken from, not the few bytes of its scalars.
    v = Virtual.from_yaml("{name: v, destination: d, ip-protocol: t, mask: m, vlans: [&t " + "v" * 17
                          + ", " + "*t, " * 1_100_000 + "]}")
    assert len(v.vlans) == 1_100_001 and v.vlans[-1] == "v" * 17


def test_sample_reads():
    ltm = LTM.from_yaml(SAMPLE)
    assert [p.name for p in ltm.partitions] == ["Common", "T\u00e9nant"]
    assert ltm.data_groups[0].records == {"a": "", "b": "c", "10.0.0.0/8": "folded text"}
    assert state(ltm.pools[0]) == state(ltm.pools[1])


def test_every_truncation_is_read_or_refused():
    text = SAMPLE
    step = 7 if SANITIZED else 1
    read = 0
    for n in range(0, len(text), step):
        try:
            LTM.from_yaml(text[:n])
            read += 1
        except RuntimeError as e:
            assert str(e)
    assert read > 0  # the cuts after the last list's end still read


@pytest.mark.parametrize("bad", ["\x00", "\x01", "\x1b", "\x7f", "\x80", "\x9f", "\ufffe", "\uffff"])
def test_control_characters_anywhere(bad):
    base = "name: p\nmembers:\n- name: m\n  ratio: 7\n"
    for at in range(len(base) + 1):
        with pytest.raises(RuntimeError):
            Pool.from_yaml(base[:at] + bad + base[at:])


# ---- leaks -------------------------------------------------------------------------------------

def test_from_yaml_does_not_leak():
    good = SAMPLE
    bad = SAMPLE.replace("ratio: 0x10", "ratio: 0x10000")
    calls = [lambda: LTM.from_yaml(good), lambda: LTM.from_yaml(bad), lambda: Pool.from_yaml("x: [*a"),
             lambda: Pool.from_yaml("name: a\ud800"), lambda: Virtual.from_yaml(VS + "persist: {name: c}\n"),
             lambda: Pool.from_yaml(1)]

    def op():
        for call in calls:
            try:
                call()
            except (RuntimeError, TypeError, UnicodeEncodeError):
                pass

    assert_flat(op, [good, bad], repeat=100 if SANITIZED else 1_000)
