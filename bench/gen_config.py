#!/usr/bin/env python3
"""Generates a realistic LTM configuration text for benchmarks.

The text mixes the objects the parser reads (virtual servers with profiles,
persistence, rules and policies; pools with address and FQDN members; SNAT
pools; internal data groups; partitions) with the many blocks it skips
(monitors, profiles, nodes, virtual addresses, policies, VLANs and rule
scripts with free text). The output is deterministic for a given seed and
size.

    python3 bench/gen_config.py --size-mb 10 --seed 1 -o config.txt
"""
import argparse
import random
import sys

WORDS = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray").split()


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.n = 0
        self.partitions = ["Common"]

    def ip(self):
        r = self.r
        return f"10.{r.randint(0, 255)}.{r.randint(0, 255)}.{r.randint(1, 254)}"

    def name(self, prefix):
        self.n += 1
        return f"{prefix}_{self.r.choice(WORDS)}_{self.n}"

    def part(self):
        return self.r.choice(self.partitions) if self.r.random() < 0.3 else "Common"

    def text(self, lo, hi):
        return " ".join(self.r.choice(WORDS) for _ in range(self.r.randint(lo, hi)))

    def stamp(self):
        r = self.r
        return f"{r.randint(2015, 2024)}-{r.randint(1, 12):02}-{r.randint(1, 28):02}T{r.randint(0, 23):02}:{r.randint(0, 59):02}:{r.randint(0, 59):02}Z"

    # Objects the parser reads.

    def partition(self):
        name = self.name("part")
        self.partitions.append(name)
        lines = [f"auth partition {name} {{"]
        if self.r.random() < 0.7:
            lines.append(f"    default-route-domain {self.r.randint(0, 4000)}")
        lines.append(f'    description "{self.text(2, 5)}"')
        lines.append("}")
        return lines

    def virtual(self):
        r = self.r
        p = self.part()
        lines = [f"ltm virtual /{p}/{self.name('vs')} {{",
                 f"    creation-time {self.stamp()}"]
        if r.random() < 0.6:
            lines.append(f'    description "{self.text(2, 6)}"')
        port = r.choice([80, 443, 8080, 8443, 25, 53])
        lines += [f"    destination /{p}/{self.ip()}:{port}",
                  f"    ip-protocol {r.choice(['tcp', 'udp'])}",
                  f"    last-modified-time {self.stamp()}",
                  "    mask 255.255.255.255"]
        if r.random() < 0.5:
            lines += ["    persist {", f"        /Common/{r.choice(['cookie', 'source_addr', 'ssl'])} {{",
                      "            default yes", "        }", "    }"]
            if r.random() < 0.5:
                lines.append("    fallback-persistence /Common/source_addr")
        if r.random() < 0.3:
            lines += ["    policies {"] + [f"        /{p}/{self.name('policy')} {{ }}" for _ in range(r.randint(1, 2))] + ["    }"]
        lines.append(f"    pool /{p}/{self.name('pool')}")
        lines.append("    profiles {")
        for prof in r.sample(["http", "tcp", "clientssl", "serverssl", "oneconnect", "stream", "compression"], r.randint(1, 4)):
            if prof.endswith("ssl"):
                side = "clientside" if prof.startswith("client") else "serverside"
                lines += [f"        /Common/{prof} {{", f"            context {side}", "        }"]
            else:
                lines.append(f"        /Common/{prof} {{ }}")
        lines.append("    }")
        if r.random() < 0.6:
            lines += ["    rules {"] + [f"        /{p}/{self.name('rule')}" for _ in range(r.randint(1, 3))] + ["    }"]
        if r.random() < 0.2:
            lines += ["    security-log-profiles {", '        "/Common/Log illegal requests"', "    }"]
        lines.append("    source 0.0.0.0/0")
        if r.random() < 0.5:
            lines += ["    source-address-translation {", f"        pool /{p}/{self.name('snat')}", "        type snat", "    }"]
        else:
            lines += ["    source-address-translation {", "        type automap", "    }"]
        lines += ["    translate-address enabled", "    translate-port enabled"]
        if r.random() < 0.5:
            lines += ["    vlans {", "        /Common/external", "    }", "    vlans-enabled"]
        if r.random() < 0.05:
            lines.append("    disabled")
        lines.append("}")
        return lines

    def pool(self):
        r = self.r
        p = self.part()
        lines = [f"ltm pool /{p}/{self.name('pool')} {{"]
        if r.random() < 0.5:
            lines.append(f'    description "{self.text(2, 5)}"')
        lines.append(f"    load-balancing-mode {r.choice(['round-robin', 'least-connections-member', 'ratio-member'])}")
        lines.append("    members {")
        for _ in range(r.randint(1, 6)):
            if r.random() < 0.2:
                host = f"{r.choice(WORDS)}{r.randint(1, 99)}.example.test"
                lines += [f"        /{p}/{host}:{r.choice([80, 443])} {{",
                          "            fqdn {", "                autopopulate enabled", f"                name {host}", "            }",
                          "            session monitor-enabled", "            state fqdn-up", "        }"]
            else:
                ip = self.ip()
                lines += [f"        /{p}/{ip}:{r.choice([80, 443, 8080])} {{", f"            address {ip}"]
                if r.random() < 0.3:
                    lines.append(f"            priority-group {r.randint(0, 10)}")
                if r.random() < 0.3:
                    lines.append(f"            ratio {r.randint(1, 10)}")
                lines += ["            session monitor-enabled", "            state up", "        }"]
        lines.append("    }")
        if r.random() < 0.4:
            lines.append(f"    min-active-members {r.randint(1, 3)}")
        lines.append(f"    monitor /Common/{r.choice(['http', 'tcp', 'https'])}")
        lines.append("}")
        return lines

    def snatpool(self):
        lines = [f"ltm snatpool /{self.part()}/{self.name('snat')} {{", "    members {"]
        lines += [f"        /Common/{self.ip()}" for _ in range(self.r.randint(1, 4))]
        lines += ["    }", "}"]
        return lines

    def data_group(self):
        r = self.r
        kind = r.choice(["string", "ip", "integer"])
        lines = [f"ltm data-group internal /{self.part()}/{self.name('dg')} {{", "    records {"]
        for i in range(r.randint(2, 30)):
            key = {"string": f"/{r.choice(WORDS)}/{i}", "ip": f"{self.ip()}/32", "integer": str(r.randint(1, 99999))}[kind]
            if r.random() < 0.5:
                lines += [f"        {key} {{", f"            data {r.choice(WORDS)}", "        }"]
            else:
                lines += [f'        "{key}" {{', f'            data "{self.text(1, 3)}"', "        }"]
        lines += ["    }", f"    type {kind}", "}"]
        return lines

    # Blocks the parser skips.

    def monitor(self):
        r = self.r
        return [f"ltm monitor http /Common/{self.name('mon')} {{", "    adaptive disabled", "    defaults-from /Common/http",
                f"    interval {r.choice([5, 10, 30])}", "    ip-dscp 0",
                f'    recv "{r.choice(["200 OK", "HTTP/1.1 200", "alive"])}"', "    recv-disable none",
                f'    send "GET /{r.choice(WORDS)} HTTP/1.1\\r\\nHost: {r.choice(WORDS)}.example.test\\r\\nConnection: Close\\r\\n\\r\\n"',
                "    time-until-up 0", f"    timeout {r.choice([16, 31, 91])}", "}"]

    def profile(self):
        r = self.r
        kind = r.choice(["http", "tcp", "client-ssl", "one-connect"])
        lines = [f"ltm profile {kind} /Common/{self.name('prof')} {{", "    app-service none", f"    defaults-from /Common/{kind}"]
        if kind == "http":
            lines += ["    enforcement {", "        max-header-count 64", "        max-header-size 32768", "    }",
                      "    insert-xforwarded-for enabled", "    proxy-type reverse"]
        elif kind == "client-ssl":
            lines += ["    cert-key-chain {", f"        {r.choice(WORDS)}_0 {{", "            cert /Common/default.crt",
                      "            key /Common/default.key", "        }", "    }", "    ciphers DEFAULT", "    options { dont-insert-empty-fragments }"]
        else:
            lines += [f"    idle-timeout {r.choice([300, 1800, 3600])}", "    nagle disabled"]
        lines.append("}")
        return lines

    def rule(self):
        # A rule script: free text whose braces need not follow the block
        # grammar, so the parser skips it mostly line by line.
        r = self.r
        body = [f"ltm rule /Common/{self.name('rule')} {{", "on request {"]
        for _ in range(r.randint(1, 5)):
            body += [f'    if {{ [lower [request host]] equals "{r.choice(WORDS)}.example.test" }} {{',
                     f"        # {self.text(3, 10)}",
                     f"        use pool /Common/pool_{r.choice(WORDS)}",
                     "    } elseif { [request path] starts_with \"/api\" } {",
                     "        respond redirect \"https://[request host][request path]\"",
                     "    } else {",
                     f"        set cookie [request cookie \"{r.choice(WORDS)}\"]",
                     "        log info \"no match for [client address]\"",
                     "    }"]
        body += ["}", "}"]
        return body

    def node(self):
        ip = self.ip()
        return [f"ltm node /Common/{ip} {{", f"    address {ip}", "    monitor /Common/icmp", "}"]

    def virtual_address(self):
        ip = self.ip()
        return [f"ltm virtual-address /Common/{ip} {{", f"    address {ip}", "    arp enabled", "    icmp-echo enabled",
                "    mask 255.255.255.255", "    traffic-group /Common/traffic-group-1", "}"]

    def policy(self):
        name = self.name("policy")
        return [f"ltm policy /Common/{name} {{", "    controls { forwarding }", "    requires { http }", "    rules {",
                "        rule_1 {", "            actions {", "                0 {", "                    forward",
                "                    select", f"                    pool /Common/pool_{self.r.choice(WORDS)}",
                "                }", "            }", "            ordinal 1", "        }", "    }",
                "    strategy /Common/first-match", "}"]

    def vlan(self):
        return [f"net vlan /Common/{self.name('vlan')} {{", "    interfaces {", f"        1.{self.r.randint(1, 8)} {{ }}", "    }",
                f"    tag {self.r.randint(2, 4094)}", "}"]


def generate(size_bytes, seed):
    g = Gen(seed)
    kinds = [(g.virtual, 20), (g.pool, 18), (g.rule, 8), (g.monitor, 10), (g.profile, 10), (g.data_group, 5),
             (g.node, 12), (g.virtual_address, 8), (g.snatpool, 5), (g.policy, 2), (g.vlan, 1), (g.partition, 1)]
    makers = [m for m, w in kinds for _ in range(w)]
    out = []
    size = 0
    while size < size_bytes:
        block = "\n".join(g.r.choice(makers)()) + "\n"
        out.append(block)
        size += len(block.encode("utf-8"))
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0, help="approximate size in MB (10^6 bytes), default 10")
    parser.add_argument("--seed", type=int, default=1, help="random seed, default 1")
    parser.add_argument("-o", "--output", help="output file (default: standard output)")
    args = parser.parse_args()
    text = generate(int(args.size_mb * 1_000_000), args.seed)
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
