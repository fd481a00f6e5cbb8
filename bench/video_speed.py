#!/usr/bin/env python3
"""Video speed and memory of zomi-compare: a 1080p Y4M pair, a pan over photographs (scikit-image's
data folder, side by side at 1080 rows) coded with ffmpeg's libx264 and decoded back to Y4M.

- Wall time of `zomi-compare --csv SOURCE DECODED` (default threads: the processors this process
  may use) against ffmpeg's ssim filter on the same pair, the two taking turns run by run.
- Its rows with --threads 1 equal to the default's, to the last bit (checked once, not timed).
- Peak resident memory (GNU time) for the pair of 120 frames against the same pair cut to 30.

Writes a JSON summary; the load average before and after is in it, since the machine may be
shared. Usage: bench/video_speed.py BUILD_DIR [--runs N] [--frames N] [--json OUT]
"""

import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

PHOTOGRAPHS = ("astronaut", "chelsea", "coffee", "rocket", "cat")
WIDTH, HEIGHT, PAN_STEP = 1920, 1080, 60


def panorama(path):
    """The photographs scaled to 1080 rows and put side by side, as a PNG."""
    from skimage import data, io, transform
    parts = []
    for name in PHOTOGRAPHS:
        picture = getattr(data, name)()
        if picture.ndim == 2:
            picture = np.stack([picture] * 3, -1)
        picture = picture[..., :3]
        width = int(round(picture.shape[1] * HEIGHT / picture.shape[0]))
        parts.append((transform.resize(picture, (HEIGHT, width), anti_aliasing=True) * 255).round().astype(np.uint8))
    whole = np.concatenate(parts, axis=1)
    io.imsave(path, whole, check_contrast=False)
    return whole.shape[1]


def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + list(arguments), check=True)


def make_pair(folder, frames):
    """SOURCE and DECODED Y4M files of `frames` 1080p frames, and the coded size in bytes."""
    png = os.path.join(folder, "pan.png")
    pan_width = panorama(png)
    source, coded, decoded = (os.path.join(folder, n) for n in ("source.y4m", "coded.mp4", "decoded.y4m"))
    last = pan_width - WIDTH
    ffmpeg("-loop", "1", "-framerate", "30", "-i", png, "-vf",
           "crop=%d:%d:x='min(n*%d\\,%d)':y=0,format=yuv420p" % (WIDTH, HEIGHT, PAN_STEP, last),
           "-frames:v", str(frames), source)
    ffmpeg("-i", source, "-c:v", "libx264", "-preset", "medium", "-crf", "28", "-pix_fmt", "yuv420p", coded)
    ffmpeg("-i", coded, "-pix_fmt", "yuv420p", decoded)
    return source, decoded, os.path.getsize(coded)


def cut(path, frames, out):
    ffmpeg("-i", path, "-frames:v", str(frames), out)
    return out


def timed(command):
    started = time.perf_counter()
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - started
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), run.stderr.decode(errors="replace")[-2000:]))
    return elapsed, run.stdout


def peak_kib(command):
    run = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), run.stderr[-2000:]))
    return int(run.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--json", help="write the summary here (default: standard output)")
    args = parser.parse_args()
    compare = os.path.join(args.build, "bin", "zomi-compare")
    load_before = "%.2f %.2f %.2f" % os.getloadavg()
    with tempfile.TemporaryDirectory() as folder:
        source, decoded, coded_bytes = make_pair(folder, 120)
        pair = [cut(source, args.frames, os.path.join(folder, "s.y4m")),
                cut(decoded, args.frames, os.path.join(folder, "d.y4m"))]
        ours = [compare, "--csv"] + pair
        theirs = ["ffmpeg", "-v", "error", "-i", pair[1], "-i", pair[0], "-lavfi", "ssim", "-f", "null", "-"]
        _, default_rows = timed(ours)
        _, one_thread_rows = timed([compare, "--csv", "--threads", "1"] + pair)
        if default_rows != one_thread_rows:
            sys.exit("zomi-compare's rows differ between --threads 1 and the default")
        times = {"zomi-compare": [], "ffmpeg ssim": []}
        for _ in range(args.runs):
            times["zomi-compare"].append(timed(ours)[0])
            times["ffmpeg ssim"].append(timed(theirs)[0])
        short = [cut(p, 30, os.path.join(folder, "30-" + os.path.basename(p))) for p in (source, decoded)]
        peaks = {"120 frames": [peak_kib([compare, "--csv", source, decoded]) for _ in range(2)],
                 "30 frames": [peak_kib([compare, "--csv"] + short) for _ in range(2)]}
        scores = [float(row["score"]) for row in csv.DictReader(default_rows.decode().splitlines())]
    summary = {"frames": args.frames, "coded_bytes": coded_bytes, "times": times, "peak_kib": peaks,
               "mean_score": sum(scores) / len(scores), "threads": len(os.sched_getaffinity(0)),
               "load_before": load_before, "load_after": "%.2f %.2f %.2f" % os.getloadavg()}
    text = json.dumps(summary, indent=1)
    if args.json:
        with open(args.json, "w") as out:
            out.write(text + "\n")
    else:
        print(text)


if __name__ == "__main__":
    main()
