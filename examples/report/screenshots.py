#!/usr/bin/env python3
"""Makes the README's pictures of zomi-compare's report from real runs: the sample astronaut
picture coded as grey JPEG at qualities 10, 30, 50 and 90; the report of the batch (its top: the
rate-quality curve and the table), the report of the quality-10 pair with its maps over the
reference, both as screenshots of headless Chromium, and the pair's composite picture.

Usage: examples/report/screenshots.py BUILD   (needs cjpeg, chromium and ImageMagick's convert)
Writes report_batch.png, report_pair.png and composite.png beside this script.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "report"))
from chromium_driver import Browser  # noqa: E402

SIDE = 256


def small_png(png, out, resize=None):
    """The PNG written with 96 colours (and resized), to keep the repository small."""
    args = ["convert", "png:-"] + (["-resize", resize] if resize else []) + ["-colors", "96", "-strip", "png8:" + out]
    subprocess.run(args, input=png, check=True)


def main():
    compare = os.path.join(os.path.abspath(sys.argv[1]), "bin", "zomi-compare")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(ROOT, "data", "astronaut.raw"), "rb") as f:
            pixels = f.read()
        with open(os.path.join(work, "astronaut.pgm"), "wb") as f:
            f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + pixels)
        coded = []
        for q in (10, 30, 50, 90):
            name = "astronaut-q%d.jpg" % q
            with open(os.path.join(work, name), "wb") as f:
                f.write(subprocess.run(["cjpeg", "-grayscale", "-quality", str(q), os.path.join(work, "astronaut.pgm")],
                                       check=True, capture_output=True).stdout)
            coded.append(name)
        run = lambda args: subprocess.run([compare] + args, cwd=work, check=True, capture_output=True)  # noqa: E731
        run(["--report", "batch.html", "astronaut.pgm"] + coded)
        run(["--report", "pair.html", "--overlay", "--composite", "composite", "astronaut.pgm", coded[0]])
        with Browser(width=1240, height=880) as browser:
            browser.load(os.path.join(work, "batch.html"))
            small_png(browser.screenshot((0, 0, 1240, 880)), os.path.join(HERE, "report_batch.png"))
            browser.load(os.path.join(work, "pair.html"))
            small_png(browser.screenshot((0, 0, 1240, 880)), os.path.join(HERE, "report_pair.png"))
        with open(os.path.join(work, "composite.png"), "rb") as f:
            small_png(f.read(), os.path.join(HERE, "composite.png"), "75%")


main()
