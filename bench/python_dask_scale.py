#!/usr/bin/env python3
"""Times examples/dask/score_pairs.py over 200 pairs of 256 x 256 on a LocalCluster of 1 worker
process and of 15, and a plain loop of zomi.score over the same pairs in this one process.

Pairs: the four sample pairs, each shifted cyclically by 50 different offsets, written as .raw
files into a temporary folder. The example's --timing line gives the time of the scoring alone
(cluster already started, module imported on every worker); the whole run's time, cluster
start included, is measured around the process. Every run's CSV must be the same.

Usage (from the source tree, after building into BUILD):
  PYTHONPATH=BUILD/python /usr/bin/python3 bench/python_dask_scale.py [--runs 3] [--workers 15] [--json FILE]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import zomi

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(SOURCE_DIR, "examples", "dask", "score_pairs.py")
SAMPLE_PAIRS = [("astronaut", "astronaut-q10"), ("astronaut", "astronaut-q30"),
                ("astronaut", "astronaut-q75"), ("camera", "camera-q20")]
SIDE = 256
PAIR_COUNT = 200


def make_pairs(folder):
    """200 distinct pairs: reference sNNN.raw with its coded sNNN-c.raw."""
    samples = {name: np.fromfile(os.path.join(SOURCE_DIR, "data", name + ".raw"), np.uint8).reshape(SIDE, SIDE)
               for pair in SAMPLE_PAIRS for name in pair}
    pairs = []
    for number in range(PAIR_COUNT):
        reference_name, coded_name = SAMPLE_PAIRS[number % len(SAMPLE_PAIRS)]
        shift = (number // len(SAMPLE_PAIRS)) * 5
        reference = np.roll(samples[reference_name], (shift, 2 * shift), axis=(0, 1))
        coded = np.roll(samples[coded_name], (shift, 2 * shift), axis=(0, 1))
        reference.tofile(os.path.join(folder, f"s{number:03d}.raw"))
        coded.tofile(os.path.join(folder, f"s{number:03d}-c.raw"))
        pairs.append((reference, coded))
    return pairs


def run_example(folder, workers, output):
    started = time.perf_counter()
    run = subprocess.run([sys.executable, EXAMPLE, folder, output, "--workers", str(workers), "--timing"],
                         capture_output=True, text=True, check=True)
    whole = time.perf_counter() - started
    scored = float(re.search(r"pairs (?:\([0-9]+ rows\) )?scored in ([0-9.]+) s", run.stderr).group(1))
    with open(output) as table:
        return scored, whole, table.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", type=int, default=15)
    parser.add_argument("--json", metavar="FILE", help="also write every run's times (seconds) to FILE")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        pairs = make_pairs(folder)
        print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}; {os.cpu_count()} processors")

        # The plain loop and the two cluster sizes take turns run by run, so that a change in the
        # machine's load falls on each.
        loop_times = []
        results = {1: [], arguments.workers: []}
        tables = set()
        for run in range(arguments.runs):
            started = time.perf_counter()
            for reference, coded in pairs:
                zomi.score(reference, coded)
            loop_times.append(time.perf_counter() - started)
            for workers in results:
                scored, whole, table = run_example(folder, workers, os.path.join(folder, "out.csv"))
                results[workers].append((scored, whole))
                tables.add(table)
        print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
        assert len(tables) == 1, "runs gave different tables"

    loop = statistics.median(loop_times)
    print(f"{PAIR_COUNT} pairs of {SIDE} x {SIDE}, median of {arguments.runs} runs")
    print(f"| how | scoring s | whole run s |")
    print(f"|---|---:|---:|")
    print(f"| zomi.score in a loop, one process | {loop:.3f} | |")
    medians = {}
    for workers, times in results.items():
        medians[workers] = (statistics.median(t[0] for t in times), statistics.median(t[1] for t in times))
        print(f"| score_pairs.py, {workers} worker{'s' if workers > 1 else ''} | {medians[workers][0]:.3f} | "
              f"{medians[workers][1]:.3f} |")
    many = medians[arguments.workers][0]
    print(f"scoring time with {arguments.workers} workers / 1 worker: {many / medians[1][0]:.3f}; "
          f"/ the plain loop: {many / loop:.3f}  (goal: at most {1 / 8:.3f})")
    if arguments.json:
        with open(arguments.json, "w") as out:
            json.dump({"pairs": PAIR_COUNT, "side": SIDE, "workers": arguments.workers, "loop": loop_times,
                       "one_worker": results[1], "many_workers": results[arguments.workers]}, out)


if __name__ == "__main__":
    main()
