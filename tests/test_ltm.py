"""Whole configurations: the LTM class."""
import gc
import warnings

import pytest

from vantrel import LTM, Pool, SnatPool, Virtual, partition

from conftest import EXAMPLE, LTM_TEXT, POOL_TEXT

EMPTY = "partitions: 0, virtual_servers: 0, pools: 0, snat_pools: 0, data_groups: 0"


def summary(ltm):
    return (
        [p.name for p in ltm.partitions],
        [str(v.name) for v in ltm.virtual_servers],
        [str(p) for p in ltm.pools],
        [str(s) for s in ltm.snat_pools],
        [str(d) for d in ltm.data_groups],
    )


def test_whole_configuration(ltm):
    assert str(ltm) == "partitions: 2, virtual_servers: 1, pools: 1, snat_pools: 1, data_groups: 1"
    assert summary(ltm) == (["Tenant", "Common"], ["/Common/vs_web"], ["web_pool"], ["/Common/sp"], ["/Common/dg"])
    tenant = ltm.partitions[0]
    assert (tenant.rd, tenant.description) == (5, '"tenant"')
    assert ltm.data_groups[0].records == {"a": "1"}
    assert ltm.snat_pools[0].members == ["/Common/10.2.0.1", "/Common/10.2.0.2"]


@pytest.mark.parametrize(
    "text",
    ["", "  \n\t", "# a comment\nsys global-settings {\n    hostname x\n}\nltm\n"],
    ids=["empty", "white-space", "unrelated"],
)
def test_text_without_objects_has_only_common(text):
    ltm = LTM(text)
    assert str(ltm) == "partitions: 1, virtual_servers: 0, pools: 0, snat_pools: 0, data_groups: 0"
    common = ltm.partitions[0]
    assert (common.name, common.rd, common.description) == ("Common", 0, "")


@pytest.mark.parametrize(
    "text,names",
    [
        ("auth partition Common { }\nauth partition Other { }\n", ["Common", "Other"]),
        ("auth partition Other { }\nauth partition B { }\n", ["Other", "B", "Common"]),
        ("auth partition common { }\n", ["common", "Common"]),
        ("auth partition A { }\nauth partition A { }\n", ["A", "A", "Common"]),
        ("auth partition X {\n    inherited-traffic-group true\n}\n", ["Common"]),
    ],
    ids=["common-named", "common-appended", "case-matters", "repeated", "unknown-property"],
)
def test_partition_list(text, names):
    assert [p.name for p in LTM(text).partitions] == names


def test_new_default_and_text_forms():
    ltm = LTM.new_default()
    assert str(ltm) == EMPTY
    assert repr(ltm).startswith("LTM at 0x") and repr(ltm).endswith(", " + EMPTY)


@pytest.mark.parametrize(
    "text",
    [
        "auth partition P {\n    default-route-domain 65536\n}\n",
        "auth partition P {\n    default-route-domain 0 \n}\n",
    ],
    ids=["too-big", "trailing-blank"],
)
def test_partition_with_bad_route_domain_is_skipped(text):
    ltm = LTM(POOL_TEXT + text)
    assert summary(ltm)[:3] == (["Common"], [], ["web_pool"])


def test_unmatchable_pool_name_is_kept():
    ltm = LTM(POOL_TEXT + "ltm pool //x {\n}\n")
    assert [str(p) for p in ltm.pools] == ["web_pool", "//x"]


# The snatpool blocks fail, having read the server's rules among the words of
# their members; the rules list, whose end is then known, keeps its words.
def test_a_list_whose_end_is_known_keeps_its_words():
    ltm = LTM("ltm snatpools {members{\nltm snatpools {members{\nltm virtual v {rules{\ny }{}}")
    assert [str(v.name) for v in ltm.virtual_servers] == ["v"]
    assert ltm.virtual_servers[0].rules == ["y"]


def test_constructor_arguments():
    assert str(LTM(val="")) == str(LTM(""))
    for call in (lambda: LTM(), lambda: LTM("", 1)):
        with pytest.raises(TypeError):
            call()
    with pytest.raises(TypeError) as e:
        LTM(5)
    assert str(e.value) == "argument 'val': 'int' object cannot be converted to 'PyString'"


def test_lists_are_copies(ltm):
    p = Pool(POOL_TEXT)
    ltm.pools.append(p)
    assert len(ltm.pools) == 1
    ltm.pools = ltm.pools + [p]
    p.monitor = "changed"
    assert [x.monitor for x in ltm.pools] == ["/Common/http", "/Common/http"]


@pytest.mark.parametrize(
    "attr,value,text",
    [
        ("partitions", "Common", "a 'str' cannot be taken as a list of values; pass a list or a tuple"),
        ("partitions", 5, "'int' object cannot be converted to 'Sequence'"),
        ("virtual_servers", [Pool(POOL_TEXT)], "'Pool' object cannot be converted to 'Virtual'"),
        ("pools", [Virtual.new_default()], "'Virtual' object cannot be converted to 'Pool'"),
        ("snat_pools", [None], "'NoneType' object cannot be converted to 'SnatPool'"),
        ("data_groups", [1], "'int' object cannot be converted to 'DataGroup'"),
        ("partitions", [partition("auth partition P { }"), 1], "'int' object cannot be converted to 'partition'"),
    ],
)
def test_list_refusals_keep_the_old_list(ltm, attr, value, text):
    before = summary(ltm)
    with pytest.raises(TypeError) as e:
        setattr(ltm, attr, value)
    assert str(e.value) == text
    assert summary(ltm) == before


# The configuration keeps its longer texts apart from the records' lists:
# whatever was read out of it, or handed to another configuration, stays whole
# once it and its text are gone.
def test_what_was_read_outlives_the_configuration_and_its_text():
    text = EXAMPLE.read_text(encoding="utf-8")
    ltm = LTM(text)
    want = ltm.to_dict()
    lists = [ltm.partitions, ltm.virtual_servers, ltm.pools, ltm.snat_pools, ltm.data_groups]
    other = LTM("")
    other.virtual_servers = ltm.virtual_servers
    other.pools = ltm.pools
    del ltm, text
    gc.collect()
    rebuilt = LTM.new_default()
    rebuilt.partitions, rebuilt.virtual_servers, rebuilt.pools, rebuilt.snat_pools, rebuilt.data_groups = lists
    assert rebuilt.to_dict() == want
    assert other.to_dict()["virtual_servers"] == want["virtual_servers"]
    assert other.to_dict()["pools"] == want["pools"]


def test_list_assignment(ltm):
    p1 = partition("auth partition P1 { }")
    p2 = partition("auth partition P2 { }")
    ltm.partitions = (p1, p2)
    assert [p.name for p in ltm.partitions] == ["P1", "P2"]
    ltm.partitions = []
    assert str(ltm).startswith("partitions: 0,")
    with pytest.raises(AttributeError) as e:
        del ltm.data_groups
    assert str(e.value) == "can't delete attribute"


def test_two_blocks_of_one_kind_are_both_listed():
    ltm = LTM("ltm pool a {\n}\nltm pool a {\n}\nltm snatpool s {\n}\n")
    assert [str(p) for p in ltm.pools] == ["a", "a"]


def test_broken_block_is_skipped_and_later_blocks_read():
    text = "ltm virtual broken {\n}\nltm virtual-address /Common/10.0.0.1 {\n    address 10.0.0.1\n}\n" + POOL_TEXT
    assert summary(LTM(text))[2] == ["web_pool"]


# What a mistake inside a block costs, as the README's table says: the blocks
# are written one property a line, each "}" on a line of its own.
MISTAKE_POOL = """ltm pool /Common/app_pool {
    description web
    members {
        /Common/10.0.0.1:80 {
            address 10.0.0.1
        }
    }
    monitor /Common/http
    min-active-members 1
}
"""

MISTAKE_VIRTUAL = """ltm virtual /Common/www {
    description web
    destination /Common/192.0.2.10:443
    ip-protocol tcp
    persist {
        /Common/cookie {
            default yes
        }
    }
    pool /Common/web_pool
    profiles {
        /Common/http { }
        /Common/tcp {
            context all
        }
    }
    rules {
        /Common/redirect
    }
    vlans {
        /Common/outside
    }
    vlans-enabled
    fallback-persistence /Common/source_addr
}
"""

MISTAKE_SNAT_POOL = "ltm snatpool /Common/sp {\n    members {\n        /Common/10.2.0.1\n    }\n}\n"

MISTAKE_DATA_GROUP = ("ltm data-group internal /Common/dg {\n    records {\n        a {\n            data 1\n"
                      "        }\n    }\n    type string\n}\n")

MISTAKE_PARTITION = "auth partition Tenant {\n    default-route-domain 5\n}\n"

# Blocks of every kind after the mistaken one, with inner blocks, to show that
# what the mistake leaves over does not reach them.
AFTER_MISTAKE = (POOL_TEXT + MISTAKE_SNAT_POOL.replace("/sp", "/sp2") + MISTAKE_VIRTUAL.replace("/www", "/www2")
                 + MISTAKE_DATA_GROUP.replace("/dg", "/dg2") + MISTAKE_PARTITION.replace("Tenant", "Other"))

AFTER_PERSIST = ("pool", "profiles", "rules", "vlans", "vlans_enabled", "fallback-persistence")
AFTER_PROFILES = ("profiles", "rules", "vlans", "vlans_enabled", "fallback-persistence")
VLANS = "vlans {\n        /Common/outside\n    }"


# (the configuration's list, the block's constructor or None, its text, what
# the mistake replaces, the mistake, the fields lost by their keys in
# to_dict(), or None when the whole block is lost).
@pytest.mark.parametrize(
    "kind,make,text,old,new,lost",
    [
        ("pools", Pool, MISTAKE_POOL, "monitor /", "monitr /", ("monitor",)),
        ("pools", Pool, MISTAKE_POOL, "min-active-members 1", "min-active-members x", ("min-active-members",)),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, "    persist {",
         "    metadata {\n        value x\n    }\n    persist {", ()),
        ("pools", Pool, MISTAKE_POOL, "members {", "membrs {", ("members", "monitor", "min-active-members")),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, "    persist {",
         "    metadata {\n        owner {\n            value x\n        }\n    }\n    persist {",
         ("persist",) + AFTER_PERSIST),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, "default yes\n", "default yes\n            timeout 30\n",
         ("persist",) + AFTER_PERSIST),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, "context all\n", "context all\n            idle 5\n",
         AFTER_PROFILES),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, VLANS, "vlans {/Common/outside}", None),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, VLANS, "vlans { /Common/outside }", ()),
        ("virtual_servers", Virtual, MISTAKE_VIRTUAL, "default yes\n        }", "default yes}", None),
        ("pools", Pool, MISTAKE_POOL, "address 10.0.0.1\n        }", "address 10.0.0.1}", None),
        ("pools", Pool, MISTAKE_POOL, "    monitor", "    metadata { value x }\n    monitor", None),
        ("snat_pools", SnatPool, MISTAKE_SNAT_POOL, "    }\n", "    }\n    description x\n", None),
        ("data_groups", None, MISTAKE_DATA_GROUP, "    type", "    owner web\n    type", None),
        ("partitions", partition, MISTAKE_PARTITION, "5", "x", None),
    ],
    ids=["misspelt-line", "bad-number", "unknown-block", "misspelt-block", "unknown-nested-block",
         "persist-extra-line", "profile-extra-line", "word-touching-brace", "words-apart-from-braces",
         "entry-line-touching-brace", "member-line-touching-brace", "one-line-unknown-block",
         "snatpool-unknown-line", "data-group-unknown-line", "partition-bad-number"],
)
def test_what_a_mistake_costs(kind, make, text, old, new, lost):
    assert text.count(old) == 1
    wrong = text.replace(old, new)
    [whole] = [r for r in LTM(text).to_dict()[kind] if r["name"] != "Common"]
    read = [] if lost is None else [{key: value for key, value in whole.items() if key not in lost}]
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing warns of the loss either
        ltm = LTM(wrong + AFTER_MISTAKE)
        if make is not None and lost is None:
            with pytest.raises(RuntimeError):
                make(wrong)
        elif make is not None:
            assert make(wrong).to_dict() == read[0]
    want = LTM(AFTER_MISTAKE).to_dict()
    want[kind] = read + want[kind]
    assert ltm.to_dict() == want


# An unclosed server reads on through the blocks after it, up to and with the
# first that holds an inner block; the lines of that block after its first "}"
# that the server knows become the server's.
def test_unclosed_virtual_takes_the_blocks_up_to_one_with_an_inner_block():
    plain = "ltm pool /Common/q {\n    monitor /Common/tcp\n}\n"
    nested = "ltm snatpool /Common/s {\n    members {\n        /Common/x\n    }\n    description after\n}\n"
    ltm = LTM("ltm virtual /Common/a {\n    pool /Common/p\n" + plain + plain + nested + POOL_TEXT)
    assert [v.to_dict() for v in ltm.virtual_servers] == [
        {**Virtual.new_default().to_dict(), "name": "/Common/a", "pool": "/Common/p", "description": "after"}
    ]
    assert summary(ltm)[2:4] == (["web_pool"], [])
    # With no such block after it, the server is skipped and the others are read.
    assert summary(LTM("ltm virtual /Common/a {\n    pool /Common/p\n" + plain + plain))[1:3] == ([], ["q", "q"])


# An inner block left open too: the unclosed block reads the next one as part
# of itself and comes back with what its parser took from it; the block after
# that is read as usual.
@pytest.mark.parametrize(
    "unclosed,after,kind,want",
    [
        ("ltm pool /Common/m {\n    members {\n        /Common/a:80 {\n            address 10.0.0.1\n",
         MISTAKE_SNAT_POOL, "pools", {"name": "m"}),
        ("ltm snatpool /Common/m {\n    members {\n        /Common/x\n", MISTAKE_SNAT_POOL, "snat_pools",
         {"name": "/Common/m", "members": ["/Common/x", "ltm", "snatpool", "/Common/sp", "{", "members", "{",
                                           "/Common/10.2.0.1"]}),
        ("ltm virtual /Common/m {\n    pool /Common/p\n    rules {\n        /Common/r\n",
         "ltm pool /Common/q {\n    monitor /Common/tcp\n}\n" + POOL_TEXT, "virtual_servers",
         {**Virtual.new_default().to_dict(), "name": "/Common/m", "pool": "/Common/p",
          "rules": ["/Common/r", "ltm", "pool", "/Common/q", "{", "monitor", "/Common/tcp"]}),
    ],
    ids=["pool", "snatpool", "virtual"],
)
def test_inner_block_left_open_takes_the_next_block(unclosed, after, kind, want):
    got = LTM(unclosed + after + "ltm pool /Common/last {\n}\n").to_dict()
    lists = {"virtual_servers": [], "pools": [{"name": "last"}], "snat_pools": []}
    lists[kind].insert(0, want)
    assert {key: got[key] for key in lists} == lists
