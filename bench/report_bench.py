#!/usr/bin/env python3
"""The size of zomi-compare's HTML reports and the time they take to open in headless Chromium:
a batch of 200 pairs (the two sample pictures each coded as grey JPEG at qualities 1 to 100) and a
600-frame video (256 x 192 crops panning over the samples, coded by quantising with a step that
varies from frame to frame).

Usage: bench/report_bench.py --build BUILD [--runs N] [--json OUT]
The load time is from the navigation to the page's load event, in one headless browser with the
network off, each run a fresh navigation to the file; the cold figure adds the browser's start.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "report"))
from chromium_driver import Browser  # noqa: E402

SIDE = 256


def make_batch(work, samples):
    lines = []
    for name in ("astronaut", "camera"):
        pgm = os.path.join(work, name + ".pgm")
        with open(os.path.join(samples, name + ".raw"), "rb") as f:
            pixels = f.read()
        with open(pgm, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + pixels)
        for q in range(1, 101):
            coded = os.path.join(work, "%s-q%03d.jpg" % (name, q))
            with open(coded, "wb") as f:
                f.write(subprocess.run(["cjpeg", "-grayscale", "-quality", str(q), pgm], check=True,
                                       capture_output=True).stdout)
            lines.append("%s\t%s\n" % (pgm, coded))
    listing = os.path.join(work, "pairs.txt")
    with open(listing, "w") as f:
        f.writelines(lines)
    return listing


def make_video(work, samples, frames=600, width=256, height=192):
    pictures = [np.fromfile(os.path.join(samples, n + ".raw"), dtype=np.uint8).reshape(SIDE, SIDE)
                for n in ("astronaut", "camera")]
    header = b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 Cmono\n" % (width, height)
    paths = [os.path.join(work, "ref.y4m"), os.path.join(work, "coded.y4m")]
    with open(paths[0], "wb") as ref, open(paths[1], "wb") as coded:
        ref.write(header)
        coded.write(header)
        for t in range(frames):
            picture = pictures[(t // 150) % 2]
            x, y = t % (SIDE - width + 1), (t // 3) % (SIDE - height + 1)
            frame = np.ascontiguousarray(picture[y:y + height, x:x + width])
            step = 2 + (t * 7) % 23
            ref.write(b"FRAME\n" + frame.tobytes())
            coded.write(b"FRAME\n" + (frame - frame % step).astype(np.uint8).tobytes())
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--json", help="write the figures here")
    args = parser.parse_args()
    compare = os.path.join(os.path.abspath(args.build), "bin", "zomi-compare")
    samples = os.path.join(HERE, "..", "data")
    figures = {}
    with tempfile.TemporaryDirectory() as work:
        listing = make_batch(work, samples)
        ref, coded = make_video(work, samples)
        jobs = {
            "batch": [compare, "--jobs", str(args.jobs), "--pairs", listing],
            "video": [compare, ref, coded],
        }
        for kind, command in jobs.items():
            page = os.path.join(work, kind + ".html")
            started = time.perf_counter()
            subprocess.run(command + ["--report", page], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            figures[kind] = {"bytes": os.path.getsize(page), "run_seconds": time.perf_counter() - started}
        for kind in jobs:
            page = os.path.join(work, kind + ".html")
            started = time.perf_counter()
            with Browser() as browser:
                cold, _ = browser.load(page)
                figures[kind]["cold_seconds"] = time.perf_counter() - started
                loads = []
                for _ in range(args.runs):
                    seconds, _ = browser.load(page)
                    loads.append(seconds)
                figures[kind]["load_seconds"] = loads
                figures[kind]["errors"] = browser.errors()
                figures[kind]["elements"] = browser.evaluate("document.getElementsByTagName('*').length")
    for kind, f in figures.items():
        print("%s: %.2f MB, load %.3f s median (%.3f to %.3f) over %d runs, cold start and load %.3f s, "
              "%d elements, written in %.2f s, errors %s" % (
                  kind, f["bytes"] / 1e6, statistics.median(f["load_seconds"]), min(f["load_seconds"]),
                  max(f["load_seconds"]), len(f["load_seconds"]), f["cold_seconds"], f["elements"], f["run_seconds"],
                  f["errors"] or "none"))
    if args.json:
        with open(args.json, "w") as out:
            json.dump(figures, out, indent=1)


main()
