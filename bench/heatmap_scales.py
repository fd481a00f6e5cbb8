#!/usr/bin/env python3
"""Measures the factor maps of JPEG codings of the sample pictures over a range of qualities, the
figures from which zomi-compare's fixed heatmap scales were chosen: for each factor and quality,
the 99th percentile of the map's non-zero values and its maximum, and the median brightness the
fixed scale then gives.

Usage: PYTHONPATH=BUILD/python bench/heatmap_scales.py [SAMPLE_DIR]   (needs cjpeg and djpeg)
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
import zomi

SIDE = 256
QUALITIES = (5, 10, 20, 30, 50, 75, 90)
PICTURES = ("astronaut", "camera")


def coded(reference, quality, work):
    pgm = os.path.join(work, "ref.pgm")
    with open(pgm, "wb") as f:
        f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + reference.tobytes())
    jpeg = subprocess.run(["cjpeg", "-grayscale", "-quality", str(quality), pgm], check=True, capture_output=True).stdout
    out = subprocess.run(["djpeg", "-pnm"], input=jpeg, check=True, capture_output=True).stdout
    return np.frombuffer(out[-SIDE * SIDE:], dtype=np.uint8).reshape(SIDE, SIDE)


def main():
    sample_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    print("picture quality factor p99(nonzero) max")
    with tempfile.TemporaryDirectory() as work:
        for name in PICTURES:
            reference = np.fromfile(os.path.join(sample_dir, name + ".raw"), dtype=np.uint8).reshape(SIDE, SIDE)
            for quality in QUALITIES:
                maps = zomi.maps(reference, coded(reference, quality, work))
                for k, m in enumerate(maps, 1):
                    nz = np.abs(m[m != 0])
                    p99 = np.percentile(nz, 99) if nz.size else 0.0
                    print("%s %d %d %.6g %.6g" % (name, quality, k, p99, np.abs(m).max()))


main()
