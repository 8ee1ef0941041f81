"""Pools, pool members and their FQDN settings."""
import pytest

from vantrel import LTM, LtmPath, MemberFqdn, Pool, PoolMember

from conftest import POOL_TEXT


# ---- MemberFqdn ----------------------------------------------------------------


def test_member_fqdn_constructor_keeps_the_name():
    f = MemberFqdn("  node-a ")
    assert f.name == "  node-a " and f.autopopulate == "disabled"
    g = MemberFqdn(name="node-a")
    assert str(g) == "node-a"
    assert repr(g).startswith("MemberFqdn: 0x") and repr(g).endswith(",  node-a")
    assert not hasattr(MemberFqdn, "new_default")


def test_member_fqdn_missing_name():
    with pytest.raises(TypeError) as e:
        MemberFqdn()
    assert str(e.value) == "MemberFqdn.__new__() missing 1 required positional argument: 'name'"


# ---- PoolMember ----------------------------------------------------------------


def test_pool_member_constructor():
    m = PoolMember("  10.1.1.1:80 ")
    assert str(m) == "10.1.1.1:80"
    assert (m.destination, m.session, m.state, m.priority_group, m.monitor, m.ratio) == ("", "", "", 0, "default", 1)
    assert (m.fqdn.autopopulate, m.fqdn.name) == ("disabled", "none")
    assert str(PoolMember(name="a%b").name) == "a%b"


def test_pool_member_new_default():
    m = PoolMember.new_default()
    assert str(m) == "" and repr(m).endswith(",  ")
    assert repr(PoolMember("a")).startswith("PoolMember: 0x") and repr(PoolMember("a")).endswith(",  a")
    assert (m.monitor, m.ratio, m.fqdn.name) == ("default", 1, "none")


@pytest.mark.parametrize(
    "destination,ip",
    [
        ("10.1.1.1:80", "10.1.1.1"),
        ("/Common/10.1.1.1%2:ssh", "10.1.1.1"),
        ("10.1.1.1", "10.1.1.1"),
        ("/Common/10.1.1.1", "10.1.1.1"),
        ("/Common/10.1.1.1%2", "10.1.1.1"),
        (" 10.1.1.1 ", "10.1.1.1"),
        ("10.1.1.1:", ""),
        ("10.1.1.1%", ""),
        ("10.1.1", ""),
        ("10.1.1.1.5", ""),
        ("server1:80", ""),
        ("server1", ""),
        ("2001:db8::1", ""),
        ("", ""),
    ],
)
def test_get_dest_ip(destination, ip):
    m = PoolMember("m")
    m.destination = destination
    assert m.get_dest_ip() == ip


def test_pool_member_name_takes_ltm_path_only():
    m = PoolMember("m")
    with pytest.raises(TypeError) as e:
        m.name = "x"
    assert str(e.value) == "'str' object cannot be converted to 'LtmPath'"
    m.name = LtmPath(" /P/x ")
    assert str(m) == "/P/x" and m.name == LtmPath("/P/x")


def test_pool_member_fqdn_is_a_copy():
    m = PoolMember("m")
    m.fqdn.name = "h"
    assert m.fqdn.name == "none"
    f = m.fqdn
    f.name = "h"
    m.fqdn = f
    assert m.fqdn.name == "h"
    with pytest.raises(TypeError) as e:
        m.fqdn = "h"
    assert str(e.value) == "'str' object cannot be converted to 'MemberFqdn'"


# ---- Pool: reading configuration text ----------------------------------------------


def members_of(text):
    return [(str(m), m.destination, m.get_dest_ip()) for m in Pool(text).members]


def test_pool_from_text(pool):
    assert str(pool) == "web_pool"
    assert isinstance(pool.name, LtmPath)
    assert pool.monitor == "/Common/http" and pool.description == ""
    assert pool.min_active_members == 0 and pool.lb_mode == "round-robin"
    assert [(str(m), m.destination, m.ratio) for m in pool.members] == [
        ("/Common/10.1.1.1:80", "10.1.1.1", 1),
        ("/Common/10.1.1.2:80", "10.1.1.2", 3),
    ]
    assert [m.get_dest_ip() for m in pool.members] == ["10.1.1.1", "10.1.1.2"]


def test_empty_pool():
    p = Pool("ltm pool /Common/web {\n}")
    assert str(p) == "web" and p.members == []
    assert (p.monitor, p.description, p.min_active_members, p.lb_mode) == ("", "", 0, "round-robin")
    assert repr(p).startswith("Pool: 0x") and repr(p).endswith(",  web")


@pytest.mark.parametrize(
    "path,name",
    [
        ("/Common/web", "web"),
        ("web", "web"),
        ("Tenant/web", "web"),
        ("/Tenant/App/web", "/Tenant/App/web"),
        ("/Common/app.app/web", "/Common/app.app/web"),
        ("/Common/web%2", "/Common/web%2"),
        ("/Common/web:80", "/Common/web:80"),
        ("//x", "//x"),
        (":x", ":x"),
    ],
    ids=["partition", "bare", "no-slash", "folder", "dotted-folder", "route-domain", "port", "no-match-slashes", "no-match-colon"],
)
def test_pool_name_keeps_whatever_follows_the_name(path, name):
    assert str(Pool(f"ltm pool {path} {{\n}}")) == name


@pytest.mark.parametrize(
    "member,name",
    [
        ("/Common/10.1.1.1:80", "/Common/10.1.1.1:80"),
        ("/Common/node-a", "node-a"),
        ("node-a", "node-a"),
        ("10.1.1.1%2:443", "10.1.1.1%2:443"),
        ("//10.1.1.1:80", "//10.1.1.1:80"),
        ("/Common/n%2", "/Common/n%2"),
        ("/Common/n%x", "/Common/n%x"),
        ("/Common/n:http", "/Common/n:http"),
        ("/Common/n:", "/Common/n:"),
        ("/Tenant/App/node", "/Tenant/App/node"),
        ("/Common/a\\b", "/Common/a\\b"),
        ("/Common/nœud", "nœud"),
    ],
    ids=["port", "partition-and-name", "bare", "route-domain", "no-match", "route-domain-only",
         "percent-without-digits", "service", "lone-colon", "folder", "backslash", "non-ascii"],
)
def test_member_name_keeps_port_and_anything_after_the_name(member, name):
    p = Pool(f"ltm pool p {{\n    members {{\n        {member} {{\n            address 10.1.1.1\n        }}\n    }}\n}}\n")
    assert [str(m) for m in p.members] == [name]


def test_members_with_the_same_address_stay_apart():
    p = Pool(
        "ltm pool p {\n    members {\n"
        "        /Common/10.1.1.1:80 {\n            address 10.1.1.1\n        }\n"
        "        /Common/10.1.1.1:443 {\n            address 10.1.1.1\n        }\n"
        "    }\n}\n"
    )
    assert [str(m) for m in p.members] == ["/Common/10.1.1.1:80", "/Common/10.1.1.1:443"]


def test_member_destination_falls_back_to_fqdn_name():
    p = Pool(
        "ltm pool p {\n    members {\n"
        "        a:80 {\n            address 10.1.1.1\n        }\n"
        "        b:80 {\n            fqdn {\n                name member-a\n            }\n        }\n"
        "        c:80 {\n            session monitor-enabled\n        }\n"
        "    }\n}\n"
    )
    assert [(m.destination, m.get_dest_ip()) for m in p.members] == [("10.1.1.1", "10.1.1.1"), ("member-a", ""), ("none", "")]


def test_pool_parse_errors():
    for text in ("", "ltm virtual v {\n}"):
        with pytest.raises(RuntimeError) as e:
            Pool(text)
        assert str(e.value).startswith("Parsing Error: ")
    two = Pool("ltm pool a {\n}\nltm pool b {\n}\n")
    assert str(two) == "a"


def test_pool_constructor_arguments():
    with pytest.raises(TypeError) as e:
        Pool()
    assert str(e.value) == "Pool.__new__() missing 1 required positional argument: 'input'"
    with pytest.raises(TypeError) as e:
        Pool(1)
    assert str(e.value) == "argument 'input': 'int' object cannot be converted to 'PyString'"
    assert not hasattr(Pool, "new_default")


# ---- Pool: partition, get_partition, get_full_path ----------------------------------


@pytest.mark.parametrize(
    "text,partition,full_path",
    [
        ("ltm pool /Common/web {\n}", "Common", "/Common/web"),
        ("ltm pool /Tenant/web {\n    partition Other\n}", "Tenant", "/Tenant/web"),
        ("ltm pool web {\n}", "Common", "/Common/web"),
        ("ltm pool /Tenant/App/web {\n}", "Tenant", "/Tenant/App/web"),
    ],
    ids=["common", "tenant", "bare", "folder"],
)
def test_pool_partition_comes_from_the_path(text, partition, full_path):
    p = Pool(text)
    assert p.get_partition() == partition
    assert p.get_partition("X") == partition
    assert p.get_full_path() == full_path
    assert p.get_full_path("X") == full_path


def test_blank_partition_field_falls_back_to_the_default():
    p = Pool("ltm pool /Common/web {\n}")
    p.partition = " "
    assert p.get_partition() == "Common"
    assert p.get_partition("X") == "X"
    assert p.get_partition("") == ""
    with pytest.raises(RuntimeError) as e:
        p.get_full_path()
    assert str(e.value) == "Invalid partition name!"
    assert p.get_full_path("Common") == "/Common/web"
    assert p.get_full_path(default_partition="") == "//web"


def test_assigned_name_with_partition_wins():
    p = Pool("ltm pool /Common/web {\n}")
    p.name = LtmPath("/Tenant/web")
    assert p.get_partition() == "Tenant" and p.get_partition("X") == "Tenant"
    assert p.get_full_path() == "/Tenant/web" and str(p) == "/Tenant/web"
    p.name = LtmPath("/Common/Common/web")
    assert p.get_full_path() == "/Common/web"


def test_pool_partition_is_write_only():
    p = Pool("ltm pool /Tenant/web {\n}")
    assert not hasattr(p, "partition")
    with pytest.raises(AttributeError):
        p.partition
    p.partition = "Other"
    assert p.get_partition() == "Other"
    with pytest.raises(TypeError):
        p.partition = 5
    with pytest.raises(AttributeError) as e:
        del p.partition
    assert str(e.value) == "can't delete attribute"


# ---- Pool: attributes ---------------------------------------------------------------


def test_pool_members_are_copies(pool):
    m = PoolMember("new")
    pool.members.append(m)
    assert len(pool.members) == 2
    pool.members = pool.members + [m]
    m.ratio = 9
    assert [x.ratio for x in pool.members] == [1, 3, 1]
    pool.members = (m, m)
    assert [str(x) for x in pool.members] == ["new", "new"]


def test_pool_members_refusals(pool):
    with pytest.raises(TypeError):
        pool.members = "x"
    with pytest.raises(TypeError) as e:
        pool.members = [1]
    assert str(e.value) == "'int' object cannot be converted to 'PoolMember'"
    assert len(pool.members) == 2
    with pytest.raises(OverflowError):
        pool.min_active_members = 65536


def test_pool_name_takes_ltm_path_only(pool):
    with pytest.raises(TypeError) as e:
        pool.name = "x"
    assert str(e.value) == "'str' object cannot be converted to 'LtmPath'"


def test_pool_in_whole_configuration_keeps_folder_names():
    ltm = LTM("ltm pool /Tenant/App/web {\n}\nltm pool //x {\n}\n")
    assert [str(p) for p in ltm.pools] == ["/Tenant/App/web", "//x"]
