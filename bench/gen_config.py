#!/usr/bin/env python3
"""Generates an LTM configuration text for benchmarks.

Two profiles:

- records (the default): mostly the objects the parser reads (virtual servers
  with profiles, persistence, rules and policies; pools with address and FQDN
  members; SNAT pools; internal data groups; partitions) between the blocks it
  skips (monitors, profiles, nodes, virtual addresses, policies, VLANs and
  rule scripts with free text).
- real: shaped like appliance configurations measured in the field. About 84%
  of the bytes are blocks the parser skips, most of them security and
  protection blocks with thousands of small nested entries, then SSL, TCP and
  HTTP profiles, rule scripts whose code holds braces, quotes and lines that
  begin with words such as "ltm", policies, virtual addresses, nodes and
  system settings, almost all under headers of several words. About 16% are
  the records (data groups 7%, virtual servers 6%, pools 3%, SNAT pools 0.5%,
  a few partitions). Lines average about 31 bytes. The mix is laid out again
  for every megabyte with new names, so it holds at any size.

The output is deterministic for a given profile, seed and size. --stats prints
the bytes, lines and blocks of each kind of block as written; without -o it
prints only those, not the text.

    python3 bench/gen_config.py --size-mb 10 --seed 1 --profile real -o config.txt --stats
    python3 bench/gen_config.py --profile real --stats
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
        for prof in r.sample(["http", "tcp", "clientssl", "serverssl", "muxed-conn", "stream", "compression"], r.randint(1, 4)):
            if prof.endswith("ssl"):
                side = "clientside" if prof.startswith("client") else "serverside"
                lines += [f"        /Common/{prof} {{", f"            context {side}", "        }"]
            else:
                lines.append(f"        /Common/{prof} {{ }}")
        lines.append("    }")
        if r.random() < 0.6:
            lines += ["    rules {"] + [f"        /{p}/{self.name('rule')}" for _ in range(r.randint(1, 3))] + ["    }"]
        if r.random() < 0.2:
            lines += ["    security-log-profiles {", '        "/Common/Log refused requests"', "    }"]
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
        kind = r.choice(["http", "tcp", "client-ssl", "muxed-conns"])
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
                     "    } elseif { [request path] begins_with \"/api\" } {",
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



SSL_SETTINGS = [("alert-timeout", ["indefinite", "10", "60"]), ("allow-non-ssl", ["disabled", "enabled"]),
                ("cache-size", ["262144", "65536"]), ("cache-timeout", ["3600", "1800"]),
                ("ciphers", ["DEFAULT", "ECDHE+AESGCM:ECDHE+CHACHA20", "HIGH:!aNULL:!MD5"]),
                ("handshake-timeout", ["10", "30"]), ("max-renegotiations-per-minute", ["5", "10"]),
                ("mixed-ssl-modes", ["disabled"]), ("mode", ["enabled"]),
                ("peer-cert-mode", ["ignore", "require", "request"]), ("renegotiate-max-record-delay", ["indefinite"]),
                ("renegotiate-period", ["indefinite"]), ("renegotiate-size", ["indefinite"]),
                ("renegotiation", ["enabled", "disabled"]), ("retain-certificate", ["true"]),
                ("secure-renegotiation", ["require", "request"]), ("session-mirroring", ["disabled"]),
                ("session-ticket", ["disabled", "enabled"]), ("session-ticket-timeout", ["0"]),
                ("sni-default", ["false", "true"]), ("sni-require", ["false"]), ("strict-resume", ["disabled"]),
                ("unclean-shutdown", ["enabled"]), ("cert-lifespan", ["30"]), ("cert-lookup-by-ipaddr-port", ["disabled"])]
TCP_SETTINGS = [("abc", ["enabled"]), ("ack-on-push", ["enabled"]), ("close-wait-timeout", ["5"]),
                ("congestion-control", ["cubic", "bbr", "high-speed", "westwood"]), ("delayed-acks", ["enabled"]),
                ("fin-wait-timeout", ["5"]), ("fin-wait-2-timeout", ["300"]), ("idle-timeout", ["300", "1800", "3600"]),
                ("init-cwnd", ["10", "16"]), ("init-rwnd", ["10", "16"]), ("keep-alive-interval", ["1800", "75"]),
                ("max-retrans", ["8"]), ("max-segment-size", ["0", "1460"]), ("nagle", ["disabled", "enabled"]),
                ("proxy-buffer-high", ["131072", "262144"]), ("proxy-buffer-low", ["98304", "196608"]),
                ("receive-window-size", ["131072", "65535"]), ("reset-on-timeout", ["enabled"]),
                ("selective-acks", ["enabled"]), ("send-buffer-size", ["262144", "65535"]),
                ("syn-max-retrans", ["3"]), ("syn-rto-base", ["3000"]), ("time-wait-recycle", ["enabled"]),
                ("time-wait-timeout", ["2000"]), ("timestamps", ["enabled"]), ("zero-window-timeout", ["20000"])]
HTTP_SETTINGS = [("accept-xff", ["disabled", "enabled"]), ("basic-auth-realm", ["none"]),
                 ("fallback-host", ["none"]), ("insert-xforwarded-for", ["enabled", "disabled"]),
                 ("lws-width", ["80"]), ("muxed-conn-transformations", ["enabled"]),
                 ("proxy-type", ["reverse", "explicit"]), ("redirect-rewrite", ["none", "matching"]),
                 ("request-chunking", ["sustain", "rechunk"]), ("response-chunking", ["sustain", "selective"]),
                 ("server-agent-name", ["none", "appliance"]), ("via-request", ["preserve", "remove"]),
                 ("via-response", ["preserve", "remove"])]
DOS_VECTORS = ["dns-a-query", "dns-aaaa-query", "dns-any-query", "dns-mx-query", "dns-txt-query", "tcp-syn-flood",
               "tcp-rst-flood", "tcp-ack-flood", "udp-flood", "icmp-flood", "ip-fragment-flood", "http-get-flood",
               "sip-invite", "sip-register", "tls-renegotiation", "header-too-long", "bad-checksum"]


class RealGen(Gen):
    """The blocks of the real-shaped profile; the records are those of Gen."""

    def sized(self, room, entry_bytes, lo, hi):
        """How many entries of about entry_bytes make a block: lo to hi, but
        no more than fill `room` bytes."""
        return max(1, min(self.r.randint(lo, hi), room // entry_bytes + 1))

    def pick(self, settings, lo, hi, indent="    "):
        chosen = self.r.sample(settings, min(len(settings), self.r.randint(lo, hi)))
        return [f"{indent}{key} {self.r.choice(values)}" for key, values in sorted(chosen)]

    # Security and protection: a few preface lines, then sections of many
    # small entries of three to six lines.

    def firewall_rule(self, i, pad):
        r = self.r
        lines = [f"{pad}rule_{r.choice(WORDS)}_{i} {{",
                 f"{pad}    action {r.choice(['accept', 'drop', 'reject', 'accept-decisively'])}",
                 f"{pad}    ip-protocol {r.choice(['tcp', 'udp', 'icmp'])}"]
        if r.random() < 0.7:
            lines.append(f"{pad}    destination-ports {{ {r.choice([80, 443, 53, 8443, 22])} }}")
        if r.random() < 0.5:
            lines.append(f"{pad}    source-addresses {{ 10.{r.randint(0, 255)}.{r.randint(0, 255)}.0/24 }}")
        lines.append(f"{pad}}}")
        return lines

    def signature(self, i, pad):
        r = self.r
        lines = [f"{pad}signature-{500000000 + i * 7 + r.randint(0, 6)} {{",
                 f"{pad}    alarm-on-match {r.choice(['enabled', 'disabled'])}",
                 f"{pad}    block-on-match {r.choice(['enabled', 'disabled'])}"]
        if r.random() < 0.6:
            lines.append(f"{pad}    last-update-time {self.stamp()}")
        if r.random() < 0.3:
            lines.append(f"{pad}    perform-staging {r.choice(['true', 'false'])}")
        lines.append(f"{pad}}}")
        return lines

    def url_entry(self, i, pad):
        r = self.r
        lines = [f'{pad}"/{r.choice(WORDS)}/{r.choice(WORDS)}/{i}" {{',
                 f"{pad}    method {r.choice(['GET', 'POST', 'PUT', '*'])}",
                 f"{pad}    protocol {r.choice(['http', 'https'])}"]
        if r.random() < 0.5:
            lines.append(f'{pad}    description "{self.text(2, 4)}"')
        lines.append(f"{pad}}}")
        return lines

    def dos_vector(self, name, pad):
        r = self.r
        lines = [f"{pad}{name} {{", f"{pad}    detection-threshold {r.randint(100, 50000)}",
                 f"{pad}    mitigation-threshold {r.randint(1000, 100000)}"]
        if r.random() < 0.6:
            lines.append(f"{pad}    state {r.choice(['mitigate', 'detect-only', 'learn-only'])}")
        lines.append(f"{pad}}}")
        return lines

    def security(self, room):
        r = self.r
        kind = r.choice(["firewall", "protection", "protection", "dos", "inspection"])
        if kind == "dos":
            lines = [f"security dos profile /Common/{self.name('dos')} {{", "    app-service none",
                     f'    description "{self.text(2, 5)}"', "    applications {"]
            for i in range(self.sized(room, 1000, 20, 200)):
                lines += [f"        app_{r.choice(WORDS)}_{i} {{", "            vectors {"]
                for name in r.sample(DOS_VECTORS, r.randint(3, 8)):
                    lines += self.dos_vector(name, " " * 16)
                lines += ["            }", "        }"]
            lines += ["    }", "}"]
            return lines
        if kind == "firewall":
            lines = [f"security firewall policy /Common/{self.name('fw')} {{", f'    description "{self.text(2, 5)}"',
                     "    rule-lists {", f"        rules_{r.choice(WORDS)} {{", "            rules {"]
            sections = [self.firewall_rule]
        elif kind == "protection":
            lines = [f"security protection profile /Common/{self.name('prot')} {{", "    app-service none",
                     f"    enforcement-mode {r.choice(['blocking', 'transparent'])}", "    signature-settings {",
                     "        generic {", "            signatures {"]
            sections = [self.signature, self.url_entry]
        else:
            lines = [f"security inspection profile /Common/{self.name('insp')} {{", "    app-service none",
                     "    inspections {", "        checks {", "            entries {"]
            sections = [self.url_entry]
        n = self.sized(room, 190, 200, 3000)
        for k, entry in enumerate(sections):
            if k:
                lines += ["            }", "        }", "    }", "    urls {", "        explicit {", "            entries {"]
            for i in range(n if k == 0 else max(1, n // 8)):
                lines += entry(i, " " * 16)
        lines += ["            }", "        }", "    }", "}"]
        return lines

    def data_group_long(self):
        """A data group whose keys and values are host names, paths and
        object names, as in the field."""
        r = self.r
        kind = r.choice(["string", "string", "ip"])
        lines = [f"ltm data-group internal /{self.part()}/{self.name('dg')} {{"]
        if r.random() < 0.3:
            lines.append(f'    description "{self.text(2, 6)}"')
        lines.append("    records {")
        for i in range(r.randint(5, 150)):
            w = r.choice(WORDS)
            key = f"{w}{i}.{r.choice(WORDS)}.example.test" if kind == "string" else f"{self.ip()}/32"
            lines += [f'        "{key}" {{', f'            data "/Common/pool_{w}_{r.randint(1, 999)}"', "        }"]
        lines += ["    }", f"    type {kind}", "}"]
        return lines

    # Profiles: long lists of settings, a few nested blocks.

    def ssl_profile(self):
        r = self.r
        side = r.choice(["client-ssl", "server-ssl"])
        name = self.name("ssl")
        lines = [f"ltm profile {side} /Common/{name} {{", "    app-service none"]
        lines += [f"    cert /Common/{name}.crt", f"    chain /Common/ca_bundle_{r.choice(WORDS)}.crt"]
        lines += ["    cert-key-chain {", f"        {name}_chain {{", f"            cert /Common/{name}.crt",
                  f"            key /Common/{name}.key", "        }", "    }", f"    defaults-from /Common/{side}"]
        lines += self.pick(SSL_SETTINGS, 15, 25)
        lines += ["    options { dont-insert-empty-fragments no-tlsv1.3 }", "}"]
        return lines

    def tcp_profile(self):
        lines = [f"ltm profile tcp /Common/{self.name('tcp')} {{", "    app-service none", "    defaults-from /Common/tcp"]
        lines += self.pick(TCP_SETTINGS, 12, 26)
        lines.append("}")
        return lines

    def http_profile(self):
        r = self.r
        lines = [f"ltm profile http /Common/{self.name('http')} {{", "    app-service none", "    defaults-from /Common/http",
                 "    enforcement {", f"        max-header-count {r.choice([64, 128])}",
                 f"        max-header-size {r.choice([32768, 65536])}", "        unknown-method allow", "    }",
                 f"    header-insert \"X-Forwarded-Proto: {r.choice(['https', 'http'])}\"", "    hsts {",
                 f"        maximum-age {r.choice([16070400, 31536000])}", "        mode disabled", "    }"]
        lines += self.pick(HTTP_SETTINGS, 6, 12)
        lines.append("}")
        return lines

    def profile_block(self):
        return self.r.choice([self.ssl_profile, self.ssl_profile, self.tcp_profile, self.http_profile])()

    def policy(self):
        r = self.r
        lines = [f"ltm policy /Common/{self.name('policy')} {{", "    controls { forwarding }", "    requires { http }",
                 "    rules {"]
        for i in range(r.randint(1, 6)):
            lines += [f"        rule_{r.choice(WORDS)}_{i} {{", "            actions {", "                0 {",
                      "                    forward", "                    select",
                      f"                    pool /Common/pool_{r.choice(WORDS)}", "                }", "            }",
                      "            conditions {", "                0 {", "                    http-uri",
                      "                    path", "                    starts-with",
                      f"                    values {{ /{r.choice(WORDS)} /{r.choice(WORDS)}/v{r.randint(1, 3)} }}",
                      "                }", "            }", f"            ordinal {i + 1}", "        }"]
        lines += ["    }", "    strategy /Common/first-match", "}"]
        return lines

    def node(self):
        r = self.r
        ip = self.ip()
        lines = [f"ltm node /Common/{self.name('node')} {{", f"    address {ip}"]
        if r.random() < 0.5:
            lines.append(f'    description "{self.text(1, 4)}"')
        lines += [f"    monitor /Common/{r.choice(['icmp', 'gateway_icmp', 'tcp_half_open'])}",
                  f"    session {r.choice(['monitor-enabled', 'user-enabled'])}", "    state up", "}"]
        return lines

    def virtual_address(self):
        r = self.r
        ip = self.ip()
        return [f"ltm virtual-address /Common/{ip} {{", f"    address {ip}", "    arp enabled",
                f"    creation-time {self.stamp()}", "    icmp-echo enabled", f"    last-modified-time {self.stamp()}",
                "    mask 255.255.255.255", f"    route-advertisement {r.choice(['disabled', 'selective'])}",
                "    traffic-group /Common/traffic-group-1", "}"]

    def rule(self):
        # Free code: braces inside quotes and words, quotes that do not pair
        # up on a line, and lines that begin like a configuration header.
        r = self.r
        lines = [f"ltm rule /Common/{self.name('rule')} {{", "on request {",
                 f"    set key [string tolower [request host]]"]
        for _ in range(r.randint(2, 6)):
            w = r.choice(WORDS)
            lines += [f'    if {{ [request path] begins_with "/{w}" }} {{',
                      f"        # {self.text(3, 8)}",
                      f"        set target [dict get $routes {w}]",
                      "        if { $target ne \"\" } {",
                      "            pool $target",
                      "        } else {",
                      f'            respond 503 message "{{\\"error\\": \\"no {w}\\"}}"',
                      "        }",
                      f"    }} elseif {{ [request header \"X-{w.title()}\"] contains \"}}\" }} {{",
                      f'        log info "odd header from [client address] {{"',
                      "    }"]
        lines += [f"ltm log \"{self.text(2, 4)}\"", f"    ltm pool select $key [lindex $pools {r.randint(0, 9)}]",
                  f"ltm data-group lookup dg_{r.choice(WORDS)} $key", "    auth partition check [request user]",
                  "}", "on response {", "    if { [response status] >= 500 } {",
                  f"        log info \"upstream {{ failed: [response status]\"", "    }", "}", "}"]
        return lines

    def sys_block(self):
        r = self.r
        kind = r.randint(0, 4)
        if kind == 0:
            return [f"sys db {r.choice(WORDS)}.{r.choice(WORDS)}.{self.name('key')} {{",
                    f'    value "{r.choice(["enable", "disable", "true", "false", str(r.randint(1, 9999))])}"', "}"]
        if kind == 1:
            return [f"sys management-route /Common/{self.name('route')} {{", f"    gateway {self.ip()}",
                    f"    network 10.{r.randint(0, 255)}.0.0/16", "}"]
        if kind == 2:
            return [f"sys syslog remote-server /Common/{self.name('syslog')} {{", f"    host {self.ip()}",
                    f"    local-ip {self.ip()}", "    remote-port 514", "}"]
        if kind == 3:
            return ["sys ntp settings {", "    servers {", f"        ntp{r.randint(1, 4)}.{r.choice(WORDS)}.example.test",
                    f"        ntp{r.randint(5, 9)}.{r.choice(WORDS)}.example.test", "    }", "    timezone UTC", "}"]
        return [f"sys {r.choice(['global-settings', 'httpd', 'sshd', 'snmp'])} settings {{",
                f'    banner-text "{self.text(4, 9)}"', f"    console-inactivity-timeout {r.choice([0, 900, 1800])}",
                f"    allow-list {{ 10.{r.randint(0, 255)}.0.0/16 10.{r.randint(0, 255)}.{r.randint(0, 255)}.0/24 }}",
                f"    auth-failure-log-level {r.choice(['warning', 'notice', 'error'])}",
                f'    description "{self.text(3, 7)}"', f"    hostname {r.choice(WORDS)}-{r.randint(1, 99)}.example.test",
                f"    log-level {r.choice(['info', 'notice', 'debug'])}", "}"]


# The real-shaped profile: (kind, share of the bytes, read by the parser),
# laid out in this order once for every megabyte.
REAL_MIX = [
    ("auth partition", None, True),
    ("ltm data-group", 0.070, True),
    ("ltm node", 0.035, False),
    ("ltm policy", 0.045, False),
    ("ltm pool", 0.030, True),
    ("ltm profile", 0.110, False),
    ("ltm rule", 0.060, False),
    ("ltm snatpool", 0.005, True),
    ("ltm virtual-address", 0.040, False),
    ("ltm virtual", 0.060, True),
    ("security", 0.475, False),
    ("sys", 0.070, False),
]
REAL_UNIT = 1_000_000
PARTITIONS_PER_UNIT = 3

RECORDS_MIX = ["ltm virtual", "ltm pool", "ltm rule", "ltm monitor", "ltm profile", "ltm data-group", "ltm node",
               "ltm virtual-address", "ltm snatpool", "ltm policy", "net vlan", "auth partition"]
READ_KINDS = {"ltm virtual", "ltm pool", "ltm snatpool", "ltm data-group", "auth partition"}


def blocks_records(size_bytes, seed):
    g = Gen(seed)
    kinds = [(g.virtual, 20), (g.pool, 18), (g.rule, 8), (g.monitor, 10), (g.profile, 10), (g.data_group, 5),
             (g.node, 12), (g.virtual_address, 8), (g.snatpool, 5), (g.policy, 2), (g.vlan, 1), (g.partition, 1)]
    names = dict(zip([m for m, _ in kinds], RECORDS_MIX))
    makers = [m for m, w in kinds for _ in range(w)]
    size = 0
    while size < size_bytes:
        maker = g.r.choice(makers)
        block = "\n".join(maker()) + "\n"
        size += len(block.encode("utf-8"))
        yield names[maker], block


def blocks_real(size_bytes, seed):
    g = RealGen(seed)
    makers = {"auth partition": g.partition, "ltm data-group": g.data_group_long,
              "ltm node": g.node, "ltm policy": g.policy, "ltm pool": g.pool, "ltm profile": g.profile_block,
              "ltm rule": g.rule, "ltm snatpool": g.snatpool, "ltm virtual-address": g.virtual_address,
              "ltm virtual": g.virtual, "security": g.security, "sys": g.sys_block}
    sized = {"security"}
    size = 0
    while size < size_bytes:
        unit = min(REAL_UNIT, size_bytes - size)
        for kind, share, _ in REAL_MIX:
            budget = PARTITIONS_PER_UNIT if share is None else share * unit
            made = 0
            while made < budget:
                lines = makers[kind](int(budget - made)) if kind in sized else makers[kind]()
                block = "\n".join(lines) + "\n"
                n = len(block.encode("utf-8"))
                size += n
                made += 1 if share is None else n
                yield kind, block


def blocks(size_bytes, seed, profile="records"):
    """The blocks of the configuration in order, as (kind, text) pairs; the
    kind is the block's header words up to the object's name."""
    if profile == "records":
        return blocks_records(size_bytes, seed)
    if profile == "real":
        return blocks_real(size_bytes, seed)
    raise ValueError(f"unknown profile {profile!r}")


def generate(size_bytes, seed, profile="records"):
    return "".join(block for _, block in blocks(size_bytes, seed, profile))


def generate_with_stats(size_bytes, seed, profile="records"):
    """The text and, for each kind of block, [blocks, lines, bytes]."""
    parts, stats = [], {}
    for kind, block in blocks(size_bytes, seed, profile):
        parts.append(block)
        row = stats.setdefault(kind, [0, 0, 0])
        row[0] += 1
        row[1] += block.count("\n")
        row[2] += len(block.encode("utf-8"))
    return "".join(parts), stats


def format_stats(stats, out):
    total_bytes = sum(r[2] for r in stats.values())
    total_lines = sum(r[1] for r in stats.values())
    print(f"{'kind':<22}{'blocks':>9}{'lines':>11}{'bytes':>13}{'share':>8}{'avg line':>10}", file=out)

    def row(name, blocks_, lines, size):
        print(f"{name:<22}{blocks_:>9}{lines:>11}{size:>13}{size / total_bytes:>8.1%}{size / max(lines, 1):>10.1f}",
              file=out)

    for read, title in ((True, "read"), (False, "skipped")):
        kinds = sorted(k for k in stats if (k in READ_KINDS) == read)
        for k in kinds:
            row(k, *stats[k])
        row(f"({title})", *(sum(stats[k][i] for k in kinds) for i in range(3)))
    row("(all)", sum(r[0] for r in stats.values()), total_lines, total_bytes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=float, default=10.0, help="approximate size in MB (10^6 bytes), default 10")
    parser.add_argument("--seed", type=int, default=1, help="random seed, default 1")
    parser.add_argument("--profile", choices=["records", "real"], default="records",
                        help="records: mostly the objects the parser reads (default); real: shaped like appliance "
                             "configurations, mostly blocks the parser skips")
    parser.add_argument("--stats", action="store_true",
                        help="print bytes, lines and blocks of each kind; without -o, print only those")
    parser.add_argument("-o", "--output", help="output file (default: standard output, unless --stats)")
    args = parser.parse_args()
    text, stats = generate_with_stats(int(args.size_mb * 1_000_000), args.seed, args.profile)
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    elif not args.stats:
        sys.stdout.write(text)
    if args.stats:
        format_stats(stats, sys.stdout)


if __name__ == "__main__":
    main()
