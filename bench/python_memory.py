#!/usr/bin/env python3
"""Resident memory of this process over many zomi calls on the sample pair (256 x 256): read
after the first hundred calls and then every tenth of the run, for zomi.score, zomi.maps and a
refused argument in turn.

Usage (from the source tree, after building into BUILD):
  PYTHONPATH=BUILD/python /usr/bin/python3 bench/python_memory.py [--calls 10000] [--json FILE]
"""

import argparse
import json
import gc
import os

import numpy as np

import zomi

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIDE = 256
WARM_UP = 100
READINGS = 10
MIB = 1 << 20


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def sample(name):
    return np.fromfile(os.path.join(SOURCE_DIR, "data", name), np.uint8).reshape(SIDE, SIDE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--calls", type=int, default=10_000)
    parser.add_argument("--json", metavar="FILE", help="also write the readings (bytes resident) to FILE")
    arguments = parser.parse_args()

    reference, coded = sample("astronaut.raw"), sample("astronaut-q30.raw")
    refused = reference.astype(np.int16)

    def call(number):
        kind = number % 3
        if kind == 0:
            zomi.score(reference, coded)
        elif kind == 1:
            zomi.maps(reference, coded)
        else:
            try:
                zomi.score(refused, coded)
            except ValueError:
                pass

    for number in range(WARM_UP):
        call(number)
    gc.collect()
    settled = resident_bytes()
    print(f"after {WARM_UP} calls: {settled / MIB:.2f} MiB resident")
    step = max((arguments.calls - WARM_UP) // READINGS, 1)
    largest = settled
    readings = []
    for number in range(WARM_UP, arguments.calls):
        call(number)
        if (number + 1 - WARM_UP) % step == 0 or number + 1 == arguments.calls:
            now = resident_bytes()
            largest = max(largest, now)
            readings.append((number + 1, now))
            print(f"after {number + 1} calls: {now / MIB:.2f} MiB ({(now - settled) / 1024:+.0f} KiB)")
    gc.collect()
    final = resident_bytes()
    print(f"growth after the first {WARM_UP}: {(final - settled) / 1024:+.0f} KiB at the end, "
          f"{(largest - settled) / 1024:+.0f} KiB at most (goal: within {MIB // 1024} KiB)")
    if arguments.json:
        with open(arguments.json, "w") as out:
            json.dump({"calls": arguments.calls, "warm_up": WARM_UP, "settled": settled, "readings": readings,
                       "final": final}, out)


if __name__ == "__main__":
    main()
