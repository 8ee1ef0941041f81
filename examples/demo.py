"""Reads the example configuration with vantrel and prints what it found.

Run with `make demo`, or `python examples/demo.py [FILE]` once vantrel is
installed.
"""
import pathlib
import sys

import vantrel

HERE = pathlib.Path(__file__).resolve().parent


def show_virtual(vs):
    print(f"  {vs.name}  ->  {vs.destination}  ({vs.ip_protocol})")
    if vs.description:
        print(f"      description: {vs.description}")
    if vs.partition:
        print(f"      partition:   {vs.partition}")
    if str(vs.pool):
        print(f"      pool:        {vs.pool}  (partition {vs.pool.partition('Common')}, name {vs.pool.name()})")
    port = vs.destination.port()
    rd = vs.destination.rd()
    print(f"      port:        {port}" + (f", route domain {rd}" if rd is not None else ""))
    for profile in vs.profiles:
        context = f" [{profile.context}]" if profile.context is not None else ""
        print(f"      profile:     {profile.name}{context}")
    if vs.persist is not None:
        print(f"      persistence: {vs.persist.name} (default {vs.persist.default})")
    if vs.snat.type_:
        print(f"      snat:        {vs.snat.type_} {vs.snat.pool}".rstrip())
    for rule in vs.rules:
        print(f"      rule:        {rule}")
    for name, lines in vs.policies:
        print(f"      policy:      {name} ({len(lines)} lines)")
    if vs.vlans:
        print(f"      vlans:       {', '.join(vs.vlans)} ({'enabled' if vs.vlans_enabled else 'disabled'})")
    if vs.disabled:
        print("      state:       disabled")


def show_pool(pool):
    print(f"  {pool}  (partition {pool.get_partition()}, full path {pool.get_full_path()})")
    print(f"      load balancing: {pool.lb_mode}, monitor: {pool.monitor or '-'}, "
          f"min active members: {pool.min_active_members}")
    for m in pool.members:
        where = m.get_dest_ip() or m.destination
        extra = []
        if m.ratio != 1:
            extra.append(f"ratio {m.ratio}")
        if m.priority_group:
            extra.append(f"priority group {m.priority_group}")
        if m.fqdn.autopopulate != "disabled":
            extra.append(f"fqdn {m.fqdn.name} (autopopulate {m.fqdn.autopopulate})")
        if m.state:
            extra.append(f"state {m.state}")
        port = m.name.port()
        print(f"      member {m}: {where}" + (f" port {port}" if port is not None else "")
              + (f"  [{', '.join(extra)}]" if extra else ""))


def main(path):
    text = path.read_text(encoding="utf-8")
    ltm = vantrel.LTM(text)
    print(f"{path.name}: {len(text.splitlines())} lines")
    print(f"read: {ltm}")

    print("\nPartitions")
    for p in ltm.partitions:
        print(f"  {p}" + (f"  {p.description}" if p.description else ""))

    print("\nVirtual servers")
    for vs in ltm.virtual_servers:
        show_virtual(vs)

    print("\nPools")
    for pool in ltm.pools:
        show_pool(pool)

    print("\nSNAT pools")
    for sp in ltm.snat_pools:
        print(f"  {sp}: {', '.join(sp.members)}" + (f"  (partition {sp.partition})" if sp.partition else ""))

    print("\nData groups")
    for dg in ltm.data_groups:
        print(f"  {dg!r}")
        for key, value in dg.records.items():
            print(f"      {key} -> {value}")

    # Cross-check: every pool a virtual server names is defined.
    pools = {p.get_full_path() for p in ltm.pools}
    missing = [str(vs.name) for vs in ltm.virtual_servers if str(vs.pool) and vs.pool.full_path("Common") not in pools]
    print(f"\nVirtual servers naming a pool that is not defined: {missing or 'none'}")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "datacenter.conf")
