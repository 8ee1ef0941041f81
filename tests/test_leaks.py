"""Every constructor, getter, setter and method, repeated many times, leaves
reference counts, traced Python memory and the C heap where they were."""
import pytest

from vantrel import LTM, LtmPath, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

from conftest import LTM_TEXT, POOL_TEXT, SANITIZED, VIRTUAL_TEXT, assert_flat, readable_attributes


def raising(call, exc):
    def op():
        try:
            call()
        except exc:
            pass
        else:
            raise AssertionError("expected an exception")

    return op


def objects():
    v = Virtual(VIRTUAL_TEXT)
    ltm = LTM(LTM_TEXT)
    return {
        "Virtual": v,
        "Profile": v.profiles[1],
        "Persistence": v.persist,
        "Snat": v.snat,
        "Pool": Pool(POOL_TEXT),
        "PoolMember": Pool(POOL_TEXT).members[0],
        "MemberFqdn": MemberFqdn("node-a"),
        "LTM": ltm,
        "partition": ltm.partitions[0],
        "SnatPool": ltm.snat_pools[0],
        "DataGroup": ltm.data_groups[0],
    }


def operations():
    """(id, operation, objects whose reference counts must not move)"""
    objs = objects()
    ops = []
    text = "ltm pool /Common/p {\n}\n"
    ops += [
        ("Virtual()", lambda: Virtual(VIRTUAL_TEXT), [VIRTUAL_TEXT]),
        ("Pool()", lambda: Pool(POOL_TEXT), [POOL_TEXT]),
        ("LTM()", lambda: LTM(LTM_TEXT), [LTM_TEXT]),
        ("partition()", lambda: partition("auth partition P {\n    description d\n}\n"), []),
        ("SnatPool()", lambda: SnatPool("ltm snatpool s {\n    members {\n        a\n    }\n}\n"), []),
        ("LtmPath()", lambda: LtmPath(" /Common/x "), []),
        ("PoolMember()", lambda: PoolMember(name=" m "), []),
        ("MemberFqdn()", lambda: MemberFqdn("f"), []),
        ("Snat()", lambda: Snat(), []),
        ("Profile()", lambda: type(objs["Profile"])(), []),
        ("DataGroup()", lambda: type(objs["DataGroup"])("dg", "string"), []),
        ("Virtual('') error", raising(lambda: Virtual(""), RuntimeError), []),
        ("Pool(1) error", raising(lambda: Pool(1), TypeError), []),
        ("LTM() error", raising(lambda: LTM(), TypeError), []),
        ("DataGroup(type) error", raising(lambda: type(objs["DataGroup"])("a", 1), TypeError), []),
        ("Persistence() error", raising(lambda: type(objs["Persistence"])(), TypeError), []),
        ("PoolMember(surrogate) error", raising(lambda: PoolMember("\ud800"), UnicodeEncodeError), []),
        ("LtmPath(kw) error", raising(lambda: LtmPath(text=text), TypeError), [text]),
    ]
    for cls in (Virtual, PoolMember, LTM, SnatPool, Snat, type(objs["Profile"])):
        ops.append((f"{cls.__name__}.new_default", cls.new_default, []))

    for cname, obj in objs.items():
        ops.append((f"{cname} str/repr", lambda obj=obj: (str(obj), repr(obj)), [obj]))
        for name in readable_attributes(obj):
            value = getattr(obj, name)
            if isinstance(obj, Virtual) and name in ("name", "destination", "pool"):
                value = str(value)
            ops.append((f"{cname}.{name} get", lambda obj=obj, name=name: getattr(obj, name), [obj]))
            ops.append((f"{cname}.{name} set", lambda obj=obj, name=name, value=value: setattr(obj, name, value),
                        [obj, value]))
            ops.append((f"{cname}.{name} bad set", raising(lambda obj=obj, name=name: setattr(obj, name, object()),
                                                          TypeError), [obj]))
            ops.append((f"{cname}.{name} del", raising(lambda obj=obj, name=name: delattr(obj, name),
                                                      AttributeError), [obj]))

    pool, member, snat = objs["Pool"], objs["PoolMember"], objs["Snat"]
    path = LtmPath("/Common/10.0.0.1%2:https")
    other = LtmPath("/Common/x")
    ops += [
        ("Pool.partition set", lambda: setattr(pool, "partition", "Tenant"), [pool]),
        ("Pool.get_partition", lambda: pool.get_partition(default_partition="X"), [pool]),
        ("Pool.get_full_path", lambda: pool.get_full_path("X"), [pool]),
        ("Pool.get_full_path error", raising(lambda: pool.get_full_path(1), TypeError), [pool]),
        ("PoolMember.get_dest_ip", member.get_dest_ip, [member]),
        ("Snat.__repr_", snat.__repr_, [snat]),
        ("LtmPath methods", lambda: (path.val(), path.port(), path.rd(), path.name(), path.address(),
                                     path.partition("D"), path.full_path()), [path]),
        ("LtmPath slots", lambda: (len(path), bool(path), path == other, path != other, path == 1, repr(path)),
         [path, other]),
        ("LtmPath.name error", raising(lambda: LtmPath("a b").name(), RuntimeError), []),
        ("LtmPath.full_path error", raising(lambda: LtmPath("x").full_path(), RuntimeError), []),
        ("LtmPath ordering error", raising(lambda: path < other, TypeError), [path, other]),
    ]
    return ops


OPERATIONS = operations()


@pytest.mark.parametrize("op,watched", [o[1:] for o in OPERATIONS], ids=[o[0] for o in OPERATIONS])
def test_flat(op, watched):
    assert_flat(op, watched)


# Lists long enough that the parser's list, handed over, gives back its pages
# while it is converted, a stretch of 256 KB at a time (records/pages.hpp):
# past the first stretch, an element whose storage were not emptied first
# would lose it with its page. A virtual server's policies own their lines;
# the other lists hold slices. A few calls of a long text show such a loss.
def long_block(head, item, count, tail):
    return head + "".join(item.format(i=i, a=i // 250, b=i % 250 + 1) for i in range(count)) + tail


def virtual_list(keyword, item, count):
    return long_block(f"ltm virtual /Common/v {{\n    {keyword} {{\n", item, count, "    }\n}\n")


LONG_LISTS = [
    ("Virtual() policies", Virtual,
     virtual_list("policies", "        /Common/p{i} {{\n            a\n            b\n        }}\n", 10_000),
     lambda v: len(v.policies), 10_000),
    ("Virtual() rules", Virtual, virtual_list("rules", "        /Common/r{i}\n", 20_000), lambda v: len(v.rules), 20_000),
    ("Virtual() profiles", Virtual, virtual_list("profiles", "        /Common/f{i} {{ }}\n", 8_000),
     lambda v: len(v.profiles), 8_000),
    ("Pool() members", Pool,
     long_block("ltm pool /Common/p {\n    members {\n",
                "        /Common/10.0.{a}.{b}:80 {{\n            address 10.0.{a}.{b}\n        }}\n", 3_000, "    }\n}\n"),
     lambda p: len(p.members), 3_000),
    ("SnatPool() members", SnatPool,
     long_block("ltm snatpool /Common/s {\n    members {\n", "        /Common/10.1.{a}.{b}\n", 20_000, "    }\n}\n"),
     lambda s: len(s.members), 20_000),
    ("LTM() data group records", LTM,
     long_block("ltm data-group internal /Common/dg {\n    records {\n",
                "        k{i} {{\n            data v{i}\n        }}\n", 10_000, "    }\n    type string\n}\n"),
     lambda ltm: len(ltm.data_groups[0].records), 10_000),
]


@pytest.mark.parametrize("cls,text,length,count", [c[1:] for c in LONG_LISTS], ids=[c[0] for c in LONG_LISTS])
def test_long_lists_flat(cls, text, length, count):
    assert length(cls(text)) == count  # the whole list is read
    assert_flat(lambda: cls(text), [text], repeat=3 if SANITIZED else 20, warmup=3)
