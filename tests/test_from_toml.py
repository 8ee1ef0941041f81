"""from_toml of every record class: the rendered error texts, the shapes and
defaults that matter, round trips through to_toml, and hostile documents."""
import pytest

from vantrel import LTM, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

from conftest import RECORD_CLASSES, SANITIZED, DataGroup, Profile, assert_flat, round_trip_samples, state

VS_REQUIRED = "name = 'v'\ndestination = 'd'\nip-protocol = 'tcp'\nmask = 'm'\n"
LTM_LISTS = "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n"


def shown(line, column, carets, message, line_no=1):
    """The error display for an error on one line."""
    n = str(line_no)
    gutter = " " * (len(n) + 1)
    return (f"TOML parse error at line {n}, column {column}\n{gutter}|\n{n} | {line}\n"
            f"{gutter}|{' ' * column}{'^' * carets}\n{message}\n")


def error_of(cls, text):
    with pytest.raises(RuntimeError) as info:
        cls.from_toml(text)
    return str(info.value)


# ---- rendered errors -----------------------------------------------------------------

ERRORS = [
    pytest.param(Profile, "", shown("", 1, 1, "missing field `name`"), id="empty-profile"),
    pytest.param(LTM, "", shown("", 1, 1, "missing field `partitions`"), id="empty-ltm"),
    pytest.param(Snat, "", shown("", 1, 1, "missing field `type`"), id="empty-snat"),
    pytest.param(DataGroup, "name = 'x'", shown("name = 'x'", 1, 1, "missing field `type`"), id="data-group-no-type"),
    pytest.param(partition, "# tenants\n", shown("# tenants", 1, 1, "missing field `name`"), id="comment-excerpt"),
    pytest.param(PoolMember, 'name = "m"\nfqdn = "x"',
                 shown('fqdn = "x"', 8, 3, 'invalid type: string "x", expected struct MemberFqdn', 2),
                 id="fqdn-string"),
    pytest.param(PoolMember, 'name = "m"\nfqdn = inf',
                 shown("fqdn = inf", 8, 3, "invalid type: floating point `inf.0`, expected struct MemberFqdn", 2),
                 id="fqdn-inf"),
    pytest.param(Virtual, VS_REQUIRED + "persist = 1979-05-27T07:32:00",
                 shown("persist = 1979-05-27T07:32:00", 11, 19, "missing field `name`", 5), id="persist-datetime"),
    pytest.param(LTM, "partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n"
                      "[[pools]]\nname = 'a'\n\n[[pools]]\nmonitor = 'x'\n",
                 shown("[[pools]]", 1, 9, "missing field `name`", 8), id="pool-header-without-name"),
    pytest.param(Pool, "a = 1\na = 2\n", shown("a = 2", 1, 1, "duplicate key `a` in document root", 2),
                 id="duplicate-key"),
    pytest.param(SnatPool, "\n" * 11 + "name = [1 2]",
                 shown("name = [1 2]", 11, 1, "invalid array\nexpected `]`", 12), id="two-digit-line"),
    pytest.param(Pool, "a = 1\r\nname = 5\r\n",
                 shown("name = 5\r", 8, 1, "invalid type: integer `5`, expected a string", 2), id="crlf"),
    pytest.param(Pool, "name = 'é' é", shown("name = 'é' é", 13, 1, "expected newline, `#`"),
                 id="column-in-bytes"),
    pytest.param(Virtual, VS_REQUIRED + "vlans = ['a', 3]",
                 shown("vlans = ['a', 3]", 15, 1, "invalid type: integer `3`, expected a string", 5),
                 id="list-element"),
    pytest.param(PoolMember, "name = 'm'\nratio = 65536",
                 shown("ratio = 65536", 9, 5, "invalid value: integer `65536`, expected u16", 2), id="u16-range"),
]


@pytest.mark.parametrize("cls, text, expected", ERRORS)
def test_error_display(cls, text, expected):
    assert error_of(cls, text) == expected


@pytest.mark.parametrize("cls", RECORD_CLASSES, ids=lambda c: c.__name__)
def test_bare_word_fails_to_parse_for_every_class(cls):
    assert error_of(cls, "name = abc") == shown("name = abc", 8, 1, "invalid string\nexpected `\"`, `'`")


@pytest.mark.parametrize("cls, text, message", [
    pytest.param(PoolMember, "name = 'm'\nratio = -1", "invalid value: integer `-1`, expected u16", id="u16-negative"),
    pytest.param(PoolMember, "name = 'm'\nratio = '5'", 'invalid type: string "5", expected u16', id="u16-string"),
    pytest.param(partition, "name = 'p'\ndefault-route-domain = 1.0", "invalid type: floating point `1.0`, expected u16",
                 id="u16-float"),
    pytest.param(LTM, "partitions = []\nvirtual_servers = []\npools = []", "missing field `snat_pools`",
                 id="ltm-missing-list"),
    pytest.param(LTM, "[partitions]\nname = 'x'", "invalid type: map, expected a sequence", id="partitions-table"),
    pytest.param(DataGroup, "type = 't'\nrecords = []", "invalid type: sequence, expected a map", id="records-array"),
    pytest.param(SnatPool, "name = 's'\nmembers = 'a'", 'invalid type: string "a", expected a sequence',
                 id="members-string"),
    pytest.param(Virtual, VS_REQUIRED + "creation-time = 2020-01-01", "invalid type: map, expected a string",
                 id="unquoted-date"),
    pytest.param(Virtual, VS_REQUIRED + "vlans_enabled = 'true'", 'invalid type: string "true", expected a boolean',
                 id="flag-string"),
    pytest.param(Virtual, VS_REQUIRED + "persist = {default = 'yes'}", "missing field `name`", id="persist-no-name"),
    pytest.param(Virtual, VS_REQUIRED + "policies = [['p']]", "invalid length 1, expected a tuple of size 2",
                 id="policy-short"),
    pytest.param(Virtual, "disabled = 'no'", 'invalid type: string "no", expected a boolean',
                 id="value-error-before-missing-key"),
    pytest.param(Virtual, "ip_protocol = 'tcp'\nName = 'x'\n[[extra]]", "missing field `name`", id="unlisted-keys"),
    pytest.param(LTM, "partitions = []\npools = []\nsnat_pools = []\ndata_groups = []\nvirtual_servers = [['a', 'b']]",
                 "invalid length 4, expected struct Virtual with 23 elements", id="short-virtual-array"),
])
def test_error_message(cls, text, message):
    assert error_of(cls, text).splitlines()[-1] == message


def test_argument_must_be_text():
    with pytest.raises(TypeError):
        Pool.from_toml(b"name = 'p'")
    with pytest.raises(TypeError):
        Pool.from_toml()


# ---- what reads ----------------------------------------------------------------------------

def test_empty_member_fqdn_gets_empty_texts():
    fqdn = MemberFqdn.from_toml("")
    assert (fqdn.autopopulate, fqdn.name) == ("", "")


def test_member_defaults_are_what_the_writers_leave_out():
    m = PoolMember.from_toml("name = ' /Common/m:80 '")
    assert str(m.name) == " /Common/m:80 "
    assert (m.ratio, m.monitor, m.priority_group) == (1, "default", 0)
    assert (m.fqdn.autopopulate, m.fqdn.name) == ("disabled", "none")
    fq = PoolMember.from_toml("name = 'm'\nfqdn = 2024-01-01").fqdn
    assert (fq.autopopulate, fq.name) == ("", "")


def test_pool_members_in_every_shape():
    want = state(PoolMember.from_toml("name = 'a'\ndestination = 'd'\npriority-group = 2"))
    for text in ("name = 'p'\n[[members]]\nname = 'a'\ndestination = 'd'\npriority-group = 2\n",
                 "name = 'p'\nmembers = [{name = 'a', destination = 'd', priority-group = 0x2}]\n",
                 "name = 'p'\nmembers = [['a', 'd', 2]]\n"):
        pool = Pool.from_toml(text)
        assert [state(m) for m in pool.members] == [want], text


def test_ltm_is_read_as_written():
    ltm = LTM.from_toml(LTM_LISTS)
    assert ltm.partitions == [] and ltm.pools == []


def test_data_group_records():
    g = DataGroup.from_toml("type = 'ip'\n[records]\n'10.0.0.0/8' = ''\nb = 'x'\n")
    assert g.records == {"10.0.0.0/8": "", "b": "x"}
    assert DataGroup.from_toml("type = 'ip'\nrecords = 2024-05-01").records == {"$__toml_private_datetime": "2024-05-01"}


def test_virtual_with_only_required_keys():
    v = Virtual.from_toml(VS_REQUIRED)
    assert (str(v.name), str(v.destination), v.ip_protocol, v.mask) == ("v", "d", "tcp", "m")
    assert v.persist is None and v.creation_time is None and v.profiles == [] and v.vlans == []
    assert (v.vlans_enabled, v.disabled) == (False, False)
    assert (v.snat.type_, v.snat.pool) == ("", "")


# ---- round trips -----------------------------------------------------------------------------

@pytest.mark.parametrize("name", list(round_trip_samples()))
def test_round_trip_of_every_record_type(name):
    obj = round_trip_samples()[name]
    back = type(obj).from_toml(obj.to_toml())
    assert state(back) == state(obj)
    assert back.to_dict() == obj.to_dict()


# ---- hostile documents -------------------------------------------------------------------------

@pytest.mark.parametrize("text, message", [
    pytest.param("a = " + "[" * 100_000, "invalid array\nrecursion limit exceeded", id="deep-arrays"),
    pytest.param("a = " + "{b = " * 50_000, "invalid inline table\nrecursion limit exceeded", id="deep-inline-tables"),
    pytest.param(".".join(["k"] * 10_000) + " = 1", "invalid key\nrecursion limit exceeded", id="dotted-key-10000"),
    pytest.param("[" + ".".join(["k"] * 10_000) + "]", "invalid key\nrecursion limit exceeded", id="header-10000"),
    pytest.param("a = " + "9" * 100_000, "invalid integer\nnumber too large to fit in target type", id="huge-integer"),
    pytest.param("a = -" + "9" * 100_000, "invalid integer\nnumber too small to fit in target type", id="tiny-integer"),
    pytest.param("a = 1e999999999", "invalid floating-point number\nvalue is out of range", id="huge-exponent"),
    pytest.param("a = -" + "9" * 100_000 + ".5", "invalid floating-point number\nvalue is out of range",
                 id="huge-float"),
])
def test_hostile_documents_fail_to_parse(text, message):
    for cls in (Pool, LTM):
        assert error_of(cls, text).endswith("\n" + message + "\n")


def test_truncated_documents_never_crash():
    text = round_trip_samples()["Virtual"].to_toml()
    step = 7 if SANITIZED else 1
    for n in range(0, len(text), step):
        try:
            Virtual.from_toml(text[:n])
        except RuntimeError as e:
            assert str(e).startswith("TOML parse error at line ")


# ---- leaks ---------------------------------------------------------------------------------------

def test_from_toml_does_not_leak():
    good = round_trip_samples()["LTM"].to_toml()
    bad = good + "\n[[pools]]\nname = 1\n"
    calls = [lambda: LTM.from_toml(good), lambda: LTM.from_toml(bad), lambda: Pool.from_toml("x = ")]

    def op():
        for call in calls:
            try:
                call()
            except RuntimeError:
                pass

    assert_flat(op, [good, bad], repeat=200 if SANITIZED else 2_000)
