#!/usr/bin/env python3
"""Writer throughput on the LTM of the generated benchmark configuration.

Generates the configuration with gen_config.py (cached under bench/out/),
reads it with LTM(text) once, then prints for each writer its time (best of
--repeats runs), its output rate, and its ratio against a named baseline run
in the same process:
- to_json() against json.dumps(ltm.to_dict()) (the dict built in each run);
- to_yaml() against yaml.dump of the same dict with PyYAML's C dumper;
- to_toml() against tomli_w.dumps of the same dict;
- to_dict() on its own, for reference.
A ratio is baseline time / writer time: above 1 means the writer is faster.

    python3 bench/bench_writers.py [--size-mb 10] [--seed 1] [--repeats 5]
"""
import json

import tomli_w
import yaml

import vantrel
from shared import arguments, best_time, configuration

# The ratios the writers are meant to reach against their baselines.
TARGETS = {"to_json": 3.0, "to_yaml": 10.0, "to_toml": 10.0}


def main():
    args = arguments(__doc__, repeats=5)
    config = configuration(args.size_mb, args.seed)
    text = config.read_text(encoding="utf-8")
    ltm = vantrel.LTM(text)
    as_dict = ltm.to_dict()
    print(f"module:        {vantrel.__file__}")
    print(f"configuration: {config.name}, {len(text.encode('utf-8')) / 1e6:.2f} MB")
    print(f"read:          {ltm}")

    def yaml_dump():
        return yaml.dump(as_dict, Dumper=yaml.CDumper, allow_unicode=True, sort_keys=False,
                         default_flow_style=False, width=1 << 30)

    rows = [
        ("to_json", ltm.to_json, "json.dumps(ltm.to_dict())", lambda: json.dumps(ltm.to_dict())),
        ("to_yaml", ltm.to_yaml, "yaml.dump(dict, Dumper=CDumper)", yaml_dump),
        ("to_toml", ltm.to_toml, "tomli_w.dumps(dict)", lambda: tomli_w.dumps(as_dict)),
    ]
    print(f"{'writer':9} {'time':>9} {'output':>9} {'rate':>11}   baseline{'':27} {'time':>9}  ratio  target")
    for name, writer, base_name, baseline in rows:
        size = len(writer().encode("utf-8")) / 1e6
        t = best_time(writer, args.repeats)
        b = best_time(baseline, args.repeats)
        ratio = b / t
        verdict = "ok" if ratio >= TARGETS[name] else "BELOW"
        print(f"{name:9} {t * 1e3:7.1f}ms {size:7.2f}MB {size / t:7.1f}MB/s   {base_name:35} {b * 1e3:7.1f}ms "
              f"{ratio:6.1f}  >= {TARGETS[name]:g} {verdict}")
    t = best_time(ltm.to_dict, args.repeats)
    print(f"{'to_dict':9} {t * 1e3:7.1f}ms")
    try:
        ltm.try_to_csv()
    except ValueError as e:
        print(f"try_to_csv: {e} (an LTM always holds lists)")


if __name__ == "__main__":
    main()
