"""What the JSON, YAML and TOML readers share: every record that a writer
writes reads back unchanged through the same format (the reader defaults are
what the writers leave out), and reading leaks nothing."""
import sys

import pytest

from vantrel import LTM, MemberFqdn, PoolMember, Virtual

from conftest import (EXAMPLE, LTM_TEXT, RECORD_CLASSES, ROOT, SANITIZED, DataGroup, Profile, all_records,
                      assert_flat, state)


def same_after_round_trip(fmt, obj):
    text = fmt.write(obj)
    back = fmt.read(type(obj), text)
    assert state(back) == state(obj), text
    assert fmt.write(back) == text  # also what Python cannot read (a pool's partition)
    assert back.to_dict() == obj.to_dict()


def generated_config():
    bench = ROOT / "bench"
    sys.path.insert(0, str(bench))
    try:
        import gen_config
    finally:
        sys.path.remove(str(bench))
    return gen_config.generate(150_000, 7)


def configuration(source):
    if source == "conftest":
        return LTM_TEXT
    if source == "example":
        if not EXAMPLE.exists():
            pytest.skip("no example configuration")
        return EXAMPLE.read_text()
    return generated_config()


@pytest.mark.parametrize("source", ["example", "conftest", "generated"])
def test_every_record_of_a_configuration_reads_back(text_format, source):
    kinds = set()
    count = 0
    for name, record in all_records(LTM(configuration(source))):
        try:
            same_after_round_trip(text_format, record)
        except AssertionError as e:
            raise AssertionError(f"{name}: {e}") from None
        kinds.add(type(record).__name__)
        count += 1
    assert count > 10
    assert kinds >= {"LTM", "partition", "Virtual", "Snat", "Profile", "Pool", "PoolMember", "MemberFqdn",
                     "SnatPool", "DataGroup"}


def test_edge_values_read_back(text_format):
    m = PoolMember("m")
    for ratio in (0, 1, 65535):
        m.ratio = ratio
        same_after_round_trip(text_format, m)
    m.fqdn = MemberFqdn.from_json('{"autopopulate":"enabled","name":""}')
    same_after_round_trip(text_format, m)

    v = Virtual.new_default()
    v.creation_time = ""
    v.description = ' "quoted" \\ \t\n\u2028 \U0001f600 '
    v.policies = [("p", []), ("q", ["a", "b"])]
    same_after_round_trip(text_format, v)

    same_after_round_trip(text_format, LTM.new_default())
    same_after_round_trip(text_format, Profile.from_json('{"name":"a","context":""}'))
    dg = DataGroup("dg", "string")
    dg.records = {"k\u00e9y": "v", "": ""}
    same_after_round_trip(text_format, dg)


def test_reading_leaks_nothing(text_format):
    good = text_format.write(LTM(LTM_TEXT))
    bad = good[:len(good) // 2]

    def op():
        text_format.read(LTM, good)
        try:
            text_format.read(LTM, bad)
        except RuntimeError:
            pass
        else:
            raise AssertionError("the cut text reads")

    assert_flat(op, [good, bad], repeat=500 if SANITIZED else 5_000)


@pytest.mark.parametrize("cls", RECORD_CLASSES, ids=lambda c: c.__name__)
@pytest.mark.parametrize("text", ["name: a\udc80", '{"name":"\ud800"}', 'name = "\udfff"', "\udc80"],
                         ids=["yaml", "json", "toml", "alone"])
def test_a_lone_surrogate_is_the_conversion_error(text_format, cls, text):
    # Like every other text argument: the str has no UTF-8 form, so the
    # conversion's own UnicodeEncodeError comes back unchanged.
    with pytest.raises(UnicodeEncodeError) as e:
        text.encode()
    with pytest.raises(UnicodeEncodeError) as got:
        text_format.read(cls, text)
    assert str(got.value) == str(e.value)
