#!/usr/bin/env python3
"""Times whole runs of zomi against other picture-quality tools on the same pairs.

For each size N it builds an N x N reference by mirror-tiling a bundled 256 x 256 sample and a
coded version of it (JPEG quality 30 through cjpeg/djpeg when they are installed, otherwise
deterministic noise), then times every tool as a whole process: the median wall time of several
runs and the peak resident memory of the child. Tools that are not installed are left out.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SAMPLE = os.path.join(ROOT, "data", "astronaut.raw")
SAMPLE_SIZE = 256

SSIM_SCRIPT = """
import sys, numpy as np
from skimage.metrics import structural_similarity
n = int(sys.argv[1])
a = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n)
b = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(n, n)
print(structural_similarity(a, b, data_range=255))
"""


def mirror_tiled(sample, n):
    """An n x n picture made of the sample and its mirror images, so that no seams show."""
    rows = [sample[r * SAMPLE_SIZE:(r + 1) * SAMPLE_SIZE] for r in range(SAMPLE_SIZE)]
    out = bytearray()
    for r in range(n):
        tile_row, within = divmod(r, SAMPLE_SIZE)
        row = rows[within if tile_row % 2 == 0 else SAMPLE_SIZE - 1 - within]
        period = row + row[::-1]
        line = (period * (n // len(period) + 1))[:n]
        out += line
    return bytes(out)


def coded_version(reference, n, folder):
    """The reference after JPEG coding at quality 30, or with deterministic noise."""
    if shutil.which("cjpeg") and shutil.which("djpeg"):
        pgm = os.path.join(folder, "ref.pgm")
        with open(pgm, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (n, n) + reference)
        jpeg = subprocess.run(["cjpeg", "-grayscale", "-quality", "30", pgm], check=True, capture_output=True).stdout
        decoded = subprocess.run(["djpeg", "-grayscale", "-pnm"], input=jpeg, check=True, capture_output=True).stdout
        return decoded[-n * n:], "JPEG q30"
    state = 12345
    noisy = bytearray(reference)
    for i in range(len(noisy)):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        noisy[i] = max(0, min(255, noisy[i] + (state >> 16) % 9 - 4))
    return bytes(noisy), "noise +-4"


def timed_run(command):
    """Wall time in seconds and peak resident memory in bytes of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, usage.ru_maxrss * 1024, child.returncode


def peak_memory(command, fallback):
    """Peak resident memory in bytes of the command as GNU time reports it. The rusage of a
    child of this script also counts the pages of the script's own forked copy before the exec,
    which for a small program is most of the figure; /usr/bin/time forks from a tiny process."""
    if not os.path.exists("/usr/bin/time"):
        return fallback
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    try:
        return int(run.stderr.strip().splitlines()[-1]) * 1024
    except (ValueError, IndexError):
        return fallback


def tools(args, n, ref, coded):
    """The commands to time, by name; each scores (or, for the reader, only reads) the pair."""
    found = {"zomi": [args.zomi, "-s", str(n), ref, coded]}
    if args.reader:
        found["read only"] = [args.reader, "-s", str(n), ref, coded]
    if shutil.which("compare"):
        size = "%dx%d" % (n, n)
        found["ImageMagick PSNR"] = ["compare", "-metric", "PSNR", "-size", size, "-depth", "8",
                                     "gray:" + ref, "gray:" + coded, "null:"]
    if shutil.which("ffmpeg"):
        size = "%dx%d" % (n, n)
        raw = ["-f", "rawvideo", "-pix_fmt", "gray", "-s", size, "-i"]
        found["ffmpeg ssim"] = ["ffmpeg", "-nostdin", "-v", "error"] + raw + [ref] + raw + [coded] + \
                               ["-lavfi", "ssim", "-f", "null", "-"]
    python = args.python
    if python and subprocess.run([python, "-c", "import skimage.metrics"], capture_output=True).returncode == 0:
        found["scikit-image SSIM"] = [python, "-c", SSIM_SCRIPT, str(n), ref, coded]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zomi", default=os.path.join(ROOT, "build", "bin", "zomi"))
    parser.add_argument("--reader", default=os.path.join(ROOT, "build", "bin", "read_pictures"),
                        help="program that only reads the two pictures")
    parser.add_argument("--python", default="/usr/bin/python3", help="Python with scikit-image")
    parser.add_argument("--sizes", default="256,512,1024,2048,4096")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pin", metavar="CPU", help="run every tool on this one processor (taskset -c CPU)")
    args = parser.parse_args()
    if not os.path.exists(args.reader):
        args.reader = None
    with open(SAMPLE, "rb") as f:
        sample = f.read()

    print("| N | coded by | tool | median ms | peak MiB | bytes/pixel | time / zomi |")
    print("|---|---|---|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as folder:
        for n in [int(s) for s in args.sizes.split(",")]:
            ref_bytes = mirror_tiled(sample, n)
            coded_bytes, how = coded_version(ref_bytes, n, folder)
            ref, coded = os.path.join(folder, "ref.raw"), os.path.join(folder, "coded.raw")
            with open(ref, "wb") as f:
                f.write(ref_bytes)
            with open(coded, "wb") as f:
                f.write(coded_bytes)
            results = {}
            for name, command in tools(args, n, ref, coded).items():
                runs = args.runs if n <= 1024 else max(3, args.runs // 2)
                if args.pin is not None:
                    command = ["taskset", "-c", args.pin] + command
                samples = [timed_run(command) for _ in range(runs)]
                if name == "zomi" and samples[0][2] != 0:
                    sys.exit("zomi failed on the %d x %d pair" % (n, n))
                peak = peak_memory(command, max(s[1] for s in samples))
                results[name] = (statistics.median(s[0] for s in samples), peak)
            base = results["zomi"][0]
            for name, (seconds, peak) in results.items():
                print("| %d | %s | %s | %.1f | %.1f | %.1f | %.2f |" % (
                    n, how, name, seconds * 1e3, peak / 2**20, peak / (n * n), seconds / base))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
