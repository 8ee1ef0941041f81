"""to_json, to_yaml, to_toml, try_to_csv and to_dict of every record class:
exact outputs, the write rules across formats, YAML quoting, TOML layout,
CSV refusals, and read-back with independent readers."""
import csv
import io
import json
import tomllib

import pytest
import yaml

from vantrel import LTM, LtmPath, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual

from conftest import EXAMPLE, LTM_TEXT, SANITIZED, VIRTUAL_TEXT, all_records, assert_flat

# The shared configuration, with a pool whose member resolves through an FQDN.
CONFIG_TEXT = LTM_TEXT + """ltm pool /Common/fqdn_pool {
    members {
        /Common/node-b:443 {
            fqdn {
                autopopulate enabled
                name node-b.example
            }
            ratio 3
        }
    }
}
"""


# ---- records ---------------------------------------------------------------------


def with_attrs(obj, **attrs):
    for k, v in attrs.items():
        setattr(obj, k, v)
    return obj


# Profile, Persistence and DataGroup are reached only through instances.
def Profile(name, context=None):  # noqa: N802 - stands for the class
    return with_attrs(type(Virtual(VIRTUAL_TEXT).profiles[0])(), name=name, context=context)


def persistence(name, default):
    p = Virtual(VIRTUAL_TEXT).persist
    return with_attrs(p, name=name, default=default)


def DataGroup(name, type_, records=None, description=""):  # noqa: N802 - stands for the class
    cls = type(LTM(LTM_TEXT).data_groups[0])
    return with_attrs(cls(name, type_), records=records or {}, description=description)


def fqdn(autopopulate, name):
    return with_attrs(MemberFqdn(name), autopopulate=autopopulate)


def web_virtual():
    return with_attrs(
        Virtual.new_default(), name="/Common/vs_web", destination="/Common/10.1.10.20:443", description="  ",
        partition="Common", ip_protocol="tcp", creation_time="2023-01-10:08:00:00",
        profiles=[Profile("/Common/tcp"), Profile("/Common/clientssl", "clientside")],
        persist=persistence("/Common/cookie", "yes"), mask="255.255.255.255", pool="/Common/web_pool",
        snat=with_attrs(Snat(), type_="automap", pool=" "), translate_address="enabled",
        translate_port="enabled", vlans=["/Common/external"], vlans_enabled=True, source="0.0.0.0/0",
        rules=["/Common/redirect"], policies=[("/Common/pol1", ["a", "b"])])


def pool(**attrs):
    return with_attrs(Pool("ltm pool /Common/p {\n}\n"), **attrs)


def web_pool():
    a = with_attrs(PoolMember("10.1.1.1:80"), destination="10.1.1.1", session="monitor-enabled", state="up")
    b = with_attrs(PoolMember("node-b:443"), destination="node-b.example", priority_group=2,
                   fqdn=fqdn("enabled", "node-b.example"), monitor="/Common/http", ratio=5)
    return pool(name=LtmPath("/Common/web_pool"), members=[a, b], monitor="/Common/http", min_active_members=1,
                lb_mode="least-connections-member")


def snat_pool():
    return with_attrs(SnatPool.new_default(), name=LtmPath("/Common/sp"),
                      members=["/Common/10.2.0.1", "/Common/10.2.0.2"], partition="Common")


# ---- exact outputs ------------------------------------------------------------------

REFUSED = ValueError

WEB_JSON = (
    '{"name":"/Common/vs_web","destination":"/Common/10.1.10.20:443","partition":"Common",'
    '"ip-protocol":"tcp","creation-time":"2023-01-10:08:00:00","profiles":[{"name":"/Common/tcp"},'
    '{"name":"/Common/clientssl","context":"clientside"}],"persist":{"name":"/Common/cookie",'
    '"default":"yes"},"mask":"255.255.255.255","pool":"/Common/web_pool",'
    '"source-address-translation":{"type":"automap"},"translate_address":"enabled",'
    '"translate_port":"enabled","vlans":["/Common/external"],"vlans_enabled":true,'
    '"source":"0.0.0.0/0","rules":["/Common/redirect"],"policies":[["/Common/pol1",["a","b"]]]}'
)

WEB_YAML = """\
name: /Common/vs_web
destination: /Common/10.1.10.20:443
partition: Common
ip-protocol: tcp
creation-time: 2023-01-10:08:00:00
profiles:
- name: /Common/tcp
- name: /Common/clientssl
  context: clientside
persist:
  name: /Common/cookie
  default: yes
mask: 255.255.255.255
pool: /Common/web_pool
source-address-translation:
  type: automap
translate_address: enabled
translate_port: enabled
vlans:
- /Common/external
vlans_enabled: true
source: 0.0.0.0/0
rules:
- /Common/redirect
policies:
- - /Common/pol1
  - - a
    - b
"""

WEB_TOML = """\
name = "/Common/vs_web"
destination = "/Common/10.1.10.20:443"
partition = "Common"
ip-protocol = "tcp"
creation-time = "2023-01-10:08:00:00"
mask = "255.255.255.255"
pool = "/Common/web_pool"
translate_address = "enabled"
translate_port = "enabled"
vlans = ["/Common/external"]
vlans_enabled = true
source = "0.0.0.0/0"
rules = ["/Common/redirect"]
policies = [[
    "/Common/pol1",
    [
    "a",
    "b",
],
]]

[[profiles]]
name = "/Common/tcp"

[[profiles]]
name = "/Common/clientssl"
context = "clientside"

[persist]
name = "/Common/cookie"
default = "yes"

[source-address-translation]
type = "automap"
"""

WEB_DICT = {
    "name": "/Common/vs_web",
    "destination": "/Common/10.1.10.20:443",
    "partition": "Common",
    "ip-protocol": "tcp",
    "creation-time": "2023-01-10:08:00:00",
    "profiles": [{"name": "/Common/tcp"}, {"name": "/Common/clientssl", "context": "clientside"}],
    "persist": {"name": "/Common/cookie", "default": "yes"},
    "mask": "255.255.255.255",
    "pool": "/Common/web_pool",
    "source-address-translation": {"type": "automap"},
    "translate_address": "enabled",
    "translate_port": "enabled",
    "vlans": ["/Common/external"],
    "vlans_enabled": True,
    "source": "0.0.0.0/0",
    "rules": ["/Common/redirect"],
    "policies": [("/Common/pol1", ["a", "b"])],
}

POOL_JSON = (
    '{"name":"/Common/web_pool","members":[{"name":"10.1.1.1:80","destination":"10.1.1.1",'
    '"session":"monitor-enabled","state":"up"},{"name":"node-b:443","destination":"node-b.example",'
    '"priority-group":2,"fqdn":{"autopopulate":"enabled","name":"node-b.example"},'
    '"monitor":"/Common/http","ratio":5}],"monitor":"/Common/http","min-active-members":1,'
    '"load-balancing-mode":"least-connections-member"}'
)

POOL_YAML = """\
name: /Common/web_pool
members:
- name: 10.1.1.1:80
  destination: 10.1.1.1
  session: monitor-enabled
  state: up
- name: node-b:443
  destination: node-b.example
  priority-group: 2
  fqdn:
    autopopulate: enabled
    name: node-b.example
  monitor: /Common/http
  ratio: 5
monitor: /Common/http
min-active-members: 1
load-balancing-mode: least-connections-member
"""

POOL_TOML = """\
name = "/Common/web_pool"
monitor = "/Common/http"
min-active-members = 1
load-balancing-mode = "least-connections-member"

[[members]]
name = "10.1.1.1:80"
destination = "10.1.1.1"
session = "monitor-enabled"
state = "up"

[[members]]
name = "node-b:443"
destination = "node-b.example"
priority-group = 2
monitor = "/Common/http"
ratio = 5

[members.fqdn]
autopopulate = "enabled"
name = "node-b.example"
"""

POOL_DICT = {
    "name": "/Common/web_pool",
    "members": [
        {"name": "10.1.1.1:80", "destination": "10.1.1.1", "session": "monitor-enabled", "state": "up"},
        {"name": "node-b:443", "destination": "node-b.example", "priority-group": 2,
         "fqdn": {"autopopulate": "enabled", "name": "node-b.example"}, "monitor": "/Common/http", "ratio": 5},
    ],
    "monitor": "/Common/http",
    "min-active-members": 1,
    "load-balancing-mode": "least-connections-member",
}

EMPTY_LTM_DICT = {"partitions": [], "virtual_servers": [], "pools": [], "snat_pools": [], "data_groups": []}


def hosts_group():
    return DataGroup("/Common/hosts", "ip", {"10.0.0.0/8": "", "web": "10.1.1.1"})


def tenant():
    return with_attrs(LTM(CONFIG_TEXT).partitions[0], description='"tenant"')


# (id, object factory, json, yaml, toml, csv or REFUSED, dict)
EXACT = [
    ("Virtual", web_virtual, WEB_JSON, WEB_YAML, WEB_TOML, REFUSED, WEB_DICT),
    ("Virtual.new_default", Virtual.new_default,
     '{"name":"","destination":"","ip-protocol":"","mask":"","translate_address":"","translate_port":"",'
     '"source":""}',
     "name: ''\ndestination: ''\nip-protocol: ''\nmask: ''\ntranslate_address: ''\ntranslate_port: ''\n"
     "source: ''\n",
     'name = ""\ndestination = ""\nip-protocol = ""\nmask = ""\ntranslate_address = ""\ntranslate_port = ""\n'
     'source = ""\n',
     "name,destination,ip-protocol,mask,translate_address,translate_port,source\n,,,,,,\n",
     {"name": "", "destination": "", "ip-protocol": "", "mask": "", "translate_address": "", "translate_port": "",
      "source": ""}),
    ("Profile", lambda: Profile("/Common/clientssl", "clientside"),
     '{"name":"/Common/clientssl","context":"clientside"}', "name: /Common/clientssl\ncontext: clientside\n",
     'name = "/Common/clientssl"\ncontext = "clientside"\n', "name,context\n/Common/clientssl,clientside\n",
     {"name": "/Common/clientssl", "context": "clientside"}),
    ("Snat", lambda: with_attrs(Snat(), type_="snat", pool=" "), '{"type":"snat"}', "type: snat\n",
     'type = "snat"\n', "type\nsnat\n", {"type": "snat"}),
    ("Snat()", Snat, '{"type":""}', "type: ''\n", 'type = ""\n', 'type\n""\n', {"type": ""}),
    ("MemberFqdn", lambda: MemberFqdn("none"), '{"autopopulate":"disabled","name":"none"}',
     "autopopulate: disabled\nname: none\n", 'autopopulate = "disabled"\nname = "none"\n',
     "autopopulate,name\ndisabled,none\n", {"autopopulate": "disabled", "name": "none"}),
    ("PoolMember", lambda: with_attrs(PoolMember("m"), ratio=65535), '{"name":"m","ratio":65535}',
     "name: m\nratio: 65535\n", 'name = "m"\nratio = 65535\n', "name,ratio\nm,65535\n",
     {"name": "m", "ratio": 65535}),
    ("PoolMember with fqdn", lambda: with_attrs(PoolMember("m"), fqdn=fqdn("enabled", "h")),
     '{"name":"m","fqdn":{"autopopulate":"enabled","name":"h"}}',
     "name: m\nfqdn:\n  autopopulate: enabled\n  name: h\n",
     'name = "m"\n\n[fqdn]\nautopopulate = "enabled"\nname = "h"\n', REFUSED,
     {"name": "m", "fqdn": {"autopopulate": "enabled", "name": "h"}}),
    ("Pool", web_pool, POOL_JSON, POOL_YAML, POOL_TOML, REFUSED, POOL_DICT),
    ("partition", tenant,
     '{"name":"Tenant","default-route-domain":5,"description":"\\"tenant\\""}',
     "name: Tenant\ndefault-route-domain: 5\ndescription: '\"tenant\"'\n",
     'name = "Tenant"\ndefault-route-domain = 5\ndescription = "\\"tenant\\""\n',
     'name,default-route-domain,description\nTenant,5,"""tenant"""\n',
     {"name": "Tenant", "default-route-domain": 5, "description": '"tenant"'}),
    ("SnatPool", snat_pool,
     '{"name":"/Common/sp","members":["/Common/10.2.0.1","/Common/10.2.0.2"],"partition":"Common"}',
     "name: /Common/sp\nmembers:\n- /Common/10.2.0.1\n- /Common/10.2.0.2\npartition: Common\n",
     'name = "/Common/sp"\nmembers = [\n    "/Common/10.2.0.1",\n    "/Common/10.2.0.2",\n]\n'
     'partition = "Common"\n', REFUSED,
     {"name": "/Common/sp", "members": ["/Common/10.2.0.1", "/Common/10.2.0.2"], "partition": "Common"}),
    ("SnatPool.new_default", SnatPool.new_default, '{"name":"","members":[]}', "name: ''\nmembers: []\n",
     'name = ""\nmembers = []\n', REFUSED, {"name": "", "members": []}),
    ("DataGroup", hosts_group, '{"name":"/Common/hosts","records":{"10.0.0.0/8":"","web":"10.1.1.1"},"type":"ip"}',
     "name: /Common/hosts\nrecords:\n  10.0.0.0/8: ''\n  web: 10.1.1.1\ntype: ip\n",
     'name = "/Common/hosts"\ntype = "ip"\n\n[records]\n"10.0.0.0/8" = ""\nweb = "10.1.1.1"\n', REFUSED,
     {"name": "/Common/hosts", "records": {"10.0.0.0/8": "", "web": "10.1.1.1"}, "type": "ip"}),
    ("DataGroup without records", lambda: DataGroup("g", "string"),
     '{"name":"g","records":{},"type":"string"}', "name: g\nrecords: {}\ntype: string\n",
     'name = "g"\ntype = "string"\n\n[records]\n', REFUSED, {"name": "g", "records": {}, "type": "string"}),
    ("LTM.new_default", LTM.new_default,
     '{"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]}',
     "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n",
     "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n", REFUSED,
     EMPTY_LTM_DICT),
    ("LTM of one partition", lambda: with_attrs(LTM.new_default(), partitions=LTM(CONFIG_TEXT).partitions[-1:]),
     '{"partitions":[{"name":"Common","default-route-domain":0}],"virtual_servers":[],"pools":[],'
     '"snat_pools":[],"data_groups":[]}',
     "partitions:\n- name: Common\n  default-route-domain: 0\nvirtual_servers: []\npools: []\nsnat_pools: []\n"
     "data_groups: []\n",
     "virtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n\n[[partitions]]\nname = \"Common\"\n"
     "default-route-domain = 0\n", REFUSED,
     dict(EMPTY_LTM_DICT, partitions=[{"name": "Common", "default-route-domain": 0}])),
]


@pytest.mark.parametrize("make,json_text,yaml_text,toml_text,csv_text,as_dict",
                         [case[1:] for case in EXACT], ids=[case[0] for case in EXACT])
def test_exact_outputs(make, json_text, yaml_text, toml_text, csv_text, as_dict):
    obj = make()
    assert obj.to_json() == json_text
    assert obj.to_yaml() == yaml_text
    assert obj.to_toml() == toml_text
    if csv_text is REFUSED:
        with pytest.raises(ValueError) as e:
            obj.try_to_csv()
        assert str(e.value) == "Failed to convert to CSV"
    else:
        assert obj.try_to_csv() == csv_text
    d = obj.to_dict()
    assert d == as_dict
    assert list(d) == list(as_dict)


def test_ltm_writes_its_lists_with_the_element_writers():
    ltm = LTM(CONFIG_TEXT)
    parts = {
        "partitions": ltm.partitions, "virtual_servers": ltm.virtual_servers, "pools": ltm.pools,
        "snat_pools": ltm.snat_pools, "data_groups": ltm.data_groups,
    }
    assert ltm.to_json() == "{" + ",".join(
        f'"{k}":[' + ",".join(x.to_json() for x in v) + "]" for k, v in parts.items()) + "}"
    assert ltm.to_dict() == {k: [x.to_dict() for x in v] for k, v in parts.items()}
    assert list(ltm.to_dict()) == list(parts)


# ---- the write rules, through every method -------------------------------------------

VIRTUAL_ALWAYS = ["name", "destination", "ip-protocol", "mask", "translate_address", "translate_port", "source"]
VIRTUAL_ORDER = ["name", "destination", "description", "partition", "ip-protocol", "creation-time",
                 "last-modified-time", "profiles", "persist", "fallback-persistence", "mask", "pool",
                 "source-address-translation", "translate_address", "translate_port", "vlans", "vlans_enabled",
                 "source", "disabled", "rules", "policies", "fw_enforced_policy", "security_log_profiles"]


def virtual_keys(extra):
    return [k for k in VIRTUAL_ORDER if k in VIRTUAL_ALWAYS or k == extra]


def v_with(**attrs):
    return lambda: with_attrs(Virtual.new_default(), **attrs)


def m_with(**attrs):
    return lambda: with_attrs(PoolMember("m"), **attrs)


def pool_with(**attrs):
    return lambda: pool(**attrs)


NBSP, ZWSP = "\u00a0", "\u200b"

# (id, object factory, keys written, in key order)
RULES = [
    ("virtual: all empty", Virtual.new_default, VIRTUAL_ALWAYS),
    ("virtual: blank description", v_with(description=" \t "), VIRTUAL_ALWAYS),
    ("virtual: description U+00A0", v_with(description=NBSP), VIRTUAL_ALWAYS),
    ("virtual: description U+200B", v_with(description=ZWSP), virtual_keys("description")),
    ("virtual: empty creation time", v_with(creation_time=""), virtual_keys("creation-time")),
    ("virtual: empty fallback", v_with(fallback_persistance=""), virtual_keys("fallback-persistence")),
    ("virtual: blank snat", v_with(snat=with_attrs(Snat(), type_=" ", pool="  ")), VIRTUAL_ALWAYS),
    ("virtual: snat pool only", v_with(snat=with_attrs(Snat(), pool="p")),
     virtual_keys("source-address-translation")),
    ("virtual: snat type only", v_with(snat=with_attrs(Snat(), type_="t")),
     virtual_keys("source-address-translation")),
    ("virtual: vlans_enabled", v_with(vlans_enabled=True), virtual_keys("vlans_enabled")),
    ("virtual: disabled", v_with(disabled=True), virtual_keys("disabled")),
    ("virtual: rules", v_with(rules=["r"]), virtual_keys("rules")),
    ("virtual: policies", v_with(policies=[("p", [])]), virtual_keys("policies")),
    ("virtual: security log profiles", v_with(security_log_profiles=["s"]), virtual_keys("security_log_profiles")),
    ("pool: parser defaults", pool_with(), ["name"]),
    ("pool: ROUND-ROBIN with blanks", pool_with(lb_mode=" ROUND-ROBIN\t"), ["name"]),
    ("pool: empty mode", pool_with(lb_mode=""), ["name", "load-balancing-mode"]),
    ("pool: round_robin", pool_with(lb_mode="round_robin"), ["name", "load-balancing-mode"]),
    ("pool: COMMON with blanks", pool_with(partition=" COMMON "), ["name"]),
    ("pool: /Common", pool_with(partition="/Common"), ["name", "partition"]),
    ("pool: empty partition", pool_with(partition=""), ["name", "partition"]),
    ("pool: min active 0", pool_with(min_active_members=0), ["name"]),
    ("member: defaults", m_with(), ["name"]),
    ("member: ratio 0", m_with(ratio=0), ["name", "ratio"]),
    ("member: monitor Default", m_with(monitor=" Default "), ["name"]),
    ("member: blank monitor", m_with(monitor="  "), ["name"]),
    ("member: monitor none", m_with(monitor="none"), ["name", "monitor"]),
    ("member: fqdn enabled", m_with(fqdn=fqdn("enabled", "")), ["name", "fqdn"]),
    # The FQDN settings are left out only when they equal what a reader gives
    # back for a member without them, so no FQDN name is lost.
    ("member: fqdn disabled with a name", m_with(fqdn=fqdn("disabled", "host")), ["name", "fqdn"]),
    ("member: fqdn Disabled", m_with(fqdn=fqdn("Disabled", "none")), ["name", "fqdn"]),
    ("member: fqdn blank", m_with(fqdn=fqdn(" ", "none")), ["name", "fqdn"]),
    ("partition: blank description", lambda: with_attrs(tenant(), description="  "),
     ["name", "default-route-domain"]),
    ("data group: description of one blank", lambda: DataGroup("g", "t", description=" "),
     ["name", "records", "description", "type"]),
    ("snat pool: partition of one blank", lambda: with_attrs(SnatPool.new_default(), partition=" "),
     ["name", "members", "partition"]),
    ("ltm: empty", LTM.new_default, ["partitions", "virtual_servers", "pools", "snat_pools", "data_groups"]),
]


@pytest.mark.parametrize("make,keys", [r[1:] for r in RULES], ids=[r[0] for r in RULES])
def test_write_rules_in_every_format(make, keys):
    obj = make()
    assert list(obj.to_dict()) == keys
    assert list(json.loads(obj.to_json())) == keys
    assert list(yaml.load(obj.to_yaml(), Loader=yaml.CBaseLoader)) == keys
    assert sorted(tomllib.loads(obj.to_toml())) == sorted(keys)  # sections come after value lines
    try:
        text = obj.try_to_csv()
    except ValueError:
        return
    assert next(csv.reader(io.StringIO(text))) == keys


# ---- YAML quoting ----------------------------------------------------------------------

# (text, form written after "autopopulate: ")
YAML_FORMS = [
    ("true", "'true'"), ("Null", "'Null'"), ("~", "'~'"), ("", "''"), ("80", "'80'"), ("-1", "'-1'"),
    ("+5", "'+5'"), ("0x1F", "'0x1F'"), ("-0x10", "'-0x10'"), ("007", "'007'"), ("1.", "'1.'"), (".5", "'.5'"),
    ("1e3", "'1e3'"), (".inf", "'.inf'"), ("yes", "yes"), ("off", "off"), ("none", "none"), ("NaN", "NaN"),
    ("1e400", "1e400"), ("0X1F", "0X1F"), ("1_000", "1_000"), ("10.0.0.1:80", "10.0.0.1:80"),
    ("#a", "'#a'"), ("'", "''''"), ('"q"', "'\"q\"'"), ("a#b", "a#b"), ("it's", "it's"), ("a: b", "'a: b'"),
    ("a:", "'a:'"), ("a:b", "a:b"), ("- a", "'- a'"), ("-a", "-a"), ("---x", "'---x'"), (" a", "' a'"),
    ("a\tb", '"a\\tb"'), ("a\r\nb", '"a\\r\\nb"'), ("\x01", '"\\x01"'), ("\x7f", '"\\x7F"'), ("\x85", '"\\N"'),
    ("\ufeff", '"\\uFEFF"'), ("é\u00a0😀", "é\u00a0😀"),
    ("a\nb", "|-\n  a\n  b"), ("a\nb\n", "|\n  a\n  b"), ("a\nb\n\n", "|+\n  a\n  b\n"), (" a\nb", "|2-\n   a\n  b"),
    ("a \nb", '"a \\nb"'), ("a\u2028b", "'a\u2028  b'"),
]


@pytest.mark.parametrize("text,form", YAML_FORMS, ids=[repr(t) for t, _ in YAML_FORMS])
def test_yaml_scalar_forms(text, form):
    out = fqdn(text, "n").to_yaml()
    assert out == f"autopopulate: {form}\nname: n\n"
    # Any YAML reader gets the text back; quoted forms stay texts even for a
    # reader that resolves types.
    assert yaml.load(out, Loader=yaml.CBaseLoader)["autopopulate"] == text
    if form.startswith(("'", '"', "|")):
        assert yaml.load(out, Loader=yaml.CSafeLoader)["autopopulate"] == text


def test_yaml_flags_plain_texts_quoted():
    v = with_attrs(Virtual.new_default(), description="true", vlans_enabled=True)
    out = v.to_yaml()
    assert "description: 'true'\n" in out and "vlans_enabled: true\n" in out
    loaded = yaml.load(out, Loader=yaml.CSafeLoader)
    assert loaded["description"] == "true" and loaded["vlans_enabled"] is True


def test_yaml_long_records_key_is_explicit():
    dg = DataGroup("g", "t", {"k" * 200: "v"})
    assert dg.to_yaml() == f"name: g\nrecords:\n  ? {'k' * 200}\n  : v\ntype: t\n"
    assert yaml.load(dg.to_yaml(), Loader=yaml.CBaseLoader)["records"] == {"k" * 200: "v"}


# ---- TOML layout --------------------------------------------------------------------------


def test_toml_policies_and_arrays():
    v = with_attrs(Virtual.new_default(), vlans=["a", "b"], policies=[("p1", ["a"]), ("p2", [])])
    out = v.to_toml()
    assert out.endswith(
        'vlans = [\n    "a",\n    "b",\n]\nsource = ""\n'
        'policies = [\n    [\n    "p1",\n    ["a"],\n],\n    [\n    "p2",\n    [],\n],\n]\n')
    assert tomllib.loads(out)["policies"] == [["p1", ["a"]], ["p2", []]]


@pytest.mark.parametrize("text,form", [
    ("C:\\dir", "'C:\\dir'"),
    ("it's C:\\", "'''it's C:\\'''"),
    ("C:\\dir'", '"C:\\\\dir\'"'),
    ('a"b', '"a\\"b"'),
    ("a\tb", '"a\\tb"'),
    ("a\nb", '"""\na\nb"""'),
    ("a\\\nb", "'''\na\\\nb'''"),
    ("\x1b", '"\\u001B"'),
], ids=["backslash", "backslash and apostrophe", "ends with apostrophe", "quote", "tab", "line feed",
        "line feed and backslash", "escape"])
def test_toml_string_forms(text, form):
    out = fqdn(text, "n").to_toml()
    assert out == f'autopopulate = {form}\nname = "n"\n'
    assert tomllib.loads(out)["autopopulate"] == text


# ---- CSV ------------------------------------------------------------------------------------


@pytest.mark.parametrize("text,field", [
    ("a,b", '"a,b"'), ('say "hi"', '"say ""hi"""'), ("a\nb", '"a\nb"'), ("a\rb", '"a\rb"'),
    (" a\tb;c ", " a\tb;c "), ("é", "é"),
], ids=["comma", "quotes", "line feed", "carriage return", "blanks tab semicolon", "non-ASCII"])
def test_csv_quoting(text, field):
    out = fqdn(text, "x").try_to_csv()
    assert out == f"autopopulate,name\n{field},x\n"
    assert list(csv.reader(io.StringIO(out, newline=""))) == [["autopopulate", "name"], [text, "x"]]


@pytest.mark.parametrize("make", [
    lambda: v_with(vlans=["a"])(),
    lambda: v_with(snat=with_attrs(Snat(), type_="automap"))(),
    web_virtual,
    lambda: with_attrs(PoolMember("m"), fqdn=fqdn("enabled", "h")),
    web_pool,
    LTM.new_default,
    SnatPool.new_default,
    lambda: DataGroup("g", "t"),
], ids=["virtual with a vlan", "virtual with snat", "virtual with persist default", "member with fqdn",
        "pool with members", "ltm", "snat pool", "data group"])
def test_csv_refusals(make):
    with pytest.raises(ValueError) as e:
        make().try_to_csv()
    assert str(e.value) == "Failed to convert to CSV"
    assert type(e.value) is ValueError and e.value.__cause__ is None and e.value.__context__ is None


def test_virtual_persist_without_default():
    v = with_attrs(Virtual.new_default(), persist=persistence("/Common/src", None))
    assert v.to_dict()["persist"] == {"name": "/Common/src"}
    header, row = list(csv.reader(io.StringIO(v.try_to_csv())))
    assert len(header) == len(row) and row[header.index("persist")] == "/Common/src"


# ---- dicts -------------------------------------------------------------------------------


def test_dicts_are_new_every_call():
    v = web_virtual()
    a, b = v.to_dict(), v.to_dict()
    assert a == b and a is not b and a["profiles"] is not b["profiles"]
    a["profiles"][0]["name"] = "x"
    a["policies"][0][1].append("c")
    assert b == WEB_DICT and v.to_dict() == WEB_DICT
    assert type(a["policies"][0]) is tuple


def shape(value):
    """The types of a value and of everything in it, in order."""
    if isinstance(value, (list, tuple)):
        return type(value), [shape(x) for x in value]
    if isinstance(value, dict):
        return dict, [(shape(k), shape(v)) for k, v in value.items()]
    return type(value)


def test_dicts_and_attributes_give_lists_policies_and_records_alike():
    v = with_attrs(web_virtual(), policies=[("/Common/pol1", ["a", "b"]), ("/Common/pol2", [])])
    group = DataGroup("/Common/dg", "string", {"k": "v", "": "x"})
    for obj, name in [(v, "policies"), (v, "vlans"), (v, "rules"), (group, "records")]:
        attribute, written = getattr(obj, name), obj.to_dict()[name]
        assert written == attribute and shape(written) == shape(attribute), name


# ---- read-back with independent readers ------------------------------------------------


def plain(value):
    """A dict from to_dict as the readers give it back: pairs as lists."""
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def as_text(value):
    """The same as YAML's base loader reads it: every scalar a text."""
    if isinstance(value, dict):
        return {k: as_text(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_text(v) for v in value]
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def check_reads_back(obj):
    expected = plain(obj.to_dict())
    assert json.loads(obj.to_json()) == expected
    assert yaml.load(obj.to_yaml(), Loader=yaml.CBaseLoader) == as_text(expected)
    assert tomllib.loads(obj.to_toml()) == expected
    try:
        text = obj.try_to_csv()
    except ValueError:
        assert any(isinstance(v, (list, dict)) for v in expected.values())
        return
    header, row = list(csv.reader(io.StringIO(text, newline="")))
    flat = dict(expected)
    if "persist" in flat:
        flat["persist"] = flat["persist"]["name"]
    assert header == list(flat) and row == [as_text(v) for v in flat.values()]


def test_every_record_of_the_sample_reads_back():
    for _, obj in all_records(LTM(CONFIG_TEXT)):
        check_reads_back(obj)


@pytest.mark.skipif(not EXAMPLE.exists(), reason="examples/datacenter.conf not found")
def test_every_record_of_the_example_configuration_reads_back():
    records = list(all_records(LTM(EXAMPLE.read_text(encoding="utf-8"))))
    assert len(records) > 20
    for name, obj in records:
        try:
            check_reads_back(obj)
        except AssertionError as e:
            raise AssertionError(f"{name}: {e}") from None


@pytest.mark.parametrize("text", [
    "", " ", "true", "yes", "1e3", "#x", "a: b", "- x", "'", '"', "\\", "a\nb", " a\n", "a\n\n", "\n",
    "\t", "\r\n", "\x00", "\x7f", "\x85", "\u2028", "\u2029x", "\ufeff", "😀", "'''", "a'", "[x]", "{x}", "k=v",
    "a\u2028 b", "x" * 300,
], ids=repr)
def test_awkward_texts_read_back(text):
    v = with_attrs(Virtual.new_default(), name=text, description=text, vlans=[text, text], rules=[text],
                   policies=[(text, [text, text])], creation_time=text)
    dg = DataGroup(text or "g", text, {text: text, "k": text})
    ltm = with_attrs(LTM.new_default(), virtual_servers=[v], data_groups=[dg])
    for obj in (v, dg, ltm, fqdn(text, text)):
        check_reads_back(obj)


def test_long_documents_read_back_with_one_late_non_ascii_text():
    # Far past the first storage of the result, across many growths; the
    # last text alone is not ASCII and must turn the whole result into text
    # decoded as UTF-8.
    pools = [pool(name=LtmPath(f"/Common/p{i}"), description="d" * (i % 40 + 1)) for i in range(2000)]
    pools[-1].description = "caf\u00e9 \U0001F600"
    ltm = with_attrs(LTM.new_default(), pools=pools)
    assert ltm.to_json().endswith('"description":"caf\u00e9 \U0001F600"}],"snat_pools":[],"data_groups":[]}')
    check_reads_back(ltm)


# ---- out of memory ---------------------------------------------------------------------------


@pytest.mark.parametrize("method", ["to_json", "to_yaml", "to_toml"])
@pytest.mark.parametrize("config", [CONFIG_TEXT, CONFIG_TEXT.replace("/Common/", "/Caf\u00e9/")],
                         ids=["ASCII", "non-ASCII"])
def test_text_writers_out_of_memory_say_so(method, config):
    # Each allocation in turn fails, until the call needs none that fails:
    # creating, growing or decoding the result is the internal failure that
    # names memory exhaustion every time.
    testcapi = pytest.importorskip("_testcapi")
    write = getattr(LTM(config), method)
    expected = write()
    assert len(expected) > 1000 and expected.isascii() == config.isascii()
    failures = 0
    while True:
        testcapi.set_nomemory(failures, failures + 1)
        try:
            result = write()
        except BaseException as e:
            assert type(e).__name__ == "InternalFailure", repr(e)
            assert str(e) == "out of memory: the written text could not be made a str"
            failures += 1
            continue
        finally:
            testcapi.remove_mem_hooks()
        break
    assert failures > 0 and result == expected


# ---- leaks ----------------------------------------------------------------------------------

WRITERS = ["to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"]


def one_of_each():
    return [web_virtual(), Profile("p", "c"), with_attrs(Snat(), type_="t", pool="p"), fqdn("enabled", "h"),
            with_attrs(PoolMember("m"), fqdn=fqdn("enabled", "h")), PoolMember("m"), web_pool(), tenant(),
            hosts_group(), snat_pool(), LTM(CONFIG_TEXT)]


@pytest.mark.parametrize("method", WRITERS)
def test_writer_methods_leak_nothing(method):
    objs = one_of_each()
    calls = [getattr(o, method) for o in objs]

    def run():
        for call in calls:
            try:
                call()
            except ValueError:  # the refusals of try_to_csv take the error path
                pass

    assert_flat(run, objs, repeat=200 if SANITIZED else 2_000)
