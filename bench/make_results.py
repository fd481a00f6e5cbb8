#!/usr/bin/env python3
"""Measures every speed goal of zomi and writes bench/RESULTS.md, in one unattended run.

Every comparison is measured side by side in the same run: whole processes take turns run by run,
Google Benchmark pairs run with their repetitions interleaved at random. Single-threaded work is
pinned to one processor (--cpu); the batch, Dask and differential-check sections use up to --jobs
processors. Every figure is a median with its spread (lowest and highest run); a ratio is the
median of the ratios of paired runs (run k of one side against run k of the other).

The results of each section are kept in a JSON file beside the build (--data), and RESULTS.md is
written from all of them: `--only batch,dask,root-check` measures those sections again (say on a
quiet machine) and keeps the others' earlier results, each with its date and load average.

Usage (benchmark-only packages first: `bash scripts/deps.sh bench`):
  python3 bench/make_results.py                      # builds build-results/, then every section
  python3 bench/make_results.py --build build        # an existing Release build with benchmarks
  python3 bench/make_results.py --quick              # fewer runs and counts, to try it (minutes)
  python3 bench/make_results.py --skip batch,dask,root-check   # the single-processor sections
  python3 bench/make_results.py --list               # the sections
"""

import argparse
import datetime
import filecmp
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import compare_tools

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
NOTES = os.path.join(HERE, "RESULTS_NOTES.md")
MAP_COUNT = 5
FACTOR4_POW_PATH = 2   # AVX2 lanes with std::pow (bench/factors_bench.cpp)
FACTOR4_FAST_PATH = 3  # AVX2 lanes with FMA and the fast fourth root (a run takes path 4 where AVX-512 is there)
UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

SSIM_TIMED = """
import sys, time, numpy as np
from skimage.metrics import structural_similarity
n = int(sys.argv[1])
a = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(n, n)
b = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(n, n)
started = time.perf_counter()
value = structural_similarity(a, b, data_range=255)
print(value, time.perf_counter() - started)
"""


def log(text):
    print("[%s] %s" % (datetime.datetime.now().strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)


# ---- figures: medians and spreads ----

def median(values):
    return statistics.median(values)


def spread(values, scale=1.0, digits=1, unit=""):
    """'median (lowest to highest)' of the values times scale."""
    v = sorted(x * scale for x in values)
    return "%.*f%s (%.*f to %.*f)" % (digits, median(v), unit, digits, v[0], digits, v[-1])


def ratios(a, b):
    return [x / y for x, y in zip(a, b)]


def runs_text(count, word="runs"):
    return "%d %s" % (count, word if count != 1 else word[:-1])


GOAL_PROCESSES = 15


def goal(text, measured, met):
    """A row of the goals table; met is True, False, None (no limit set, informational) or a text
    saying why the run gives no verdict."""
    return {"goal": text, "measured": measured, "met": met}


def met_text(met):
    if isinstance(met, str):
        return met
    return "—" if met is None else ("yes" if met else "**no**")


def verdict(met, processes):
    """A goal about GOAL_PROCESSES processes, measured with `processes`."""
    if processes < GOAL_PROCESSES:
        return "no verdict: %d processes, not %d" % (processes, GOAL_PROCESSES)
    return met


# ---- running things ----

class Context:
    def __init__(self, args, build):
        self.args = args
        self.build = build
        self.cpu = args.cpu
        self.folder = None
        self.pairs = {}

    def program(self, name):
        path = os.path.join(self.build, "bin", name)
        return path if os.path.exists(path) else None

    def pinned(self, command):
        return ["taskset", "-c", str(self.cpu)] + command

    def pair(self, n):
        """The n x n pair: the sample mirror-tiled, and its coding (JPEG q30, or noise)."""
        if n not in self.pairs:
            with open(compare_tools.SAMPLE, "rb") as f:
                sample = f.read()
            ref_bytes = compare_tools.mirror_tiled(sample, n)
            coded_bytes, how = compare_tools.coded_version(ref_bytes, n, self.folder)
            ref, coded = (os.path.join(self.folder, "%s%d.raw" % (k, n)) for k in ("ref", "coded"))
            with open(ref, "wb") as f:
                f.write(ref_bytes)
            with open(coded, "wb") as f:
                f.write(coded_bytes)
            self.pairs[n] = (ref, coded, how)
        return self.pairs[n]


def timed(command):
    """Wall time in seconds, exit status and standard output of one whole process."""
    started = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read()
    _, status, _ = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - started
    child.stdout.close()
    return elapsed, os.waitstatus_to_exitcode(status), out.decode(errors="replace")


def alternate(ctx, commands, runs, must_succeed=("zomi",)):
    """Wall times of each named command, pinned, the commands taking turns run by run after one
    warm-up run each (files in the page cache). Returns {name: [seconds]}, {name: [stdout]}."""
    times = {name: [] for name in commands}
    outputs = {name: [] for name in commands}
    for name, command in commands.items():
        timed(ctx.pinned(command))
    for _ in range(runs):
        for name, command in commands.items():
            seconds, status, out = timed(ctx.pinned(command))
            if name.startswith(must_succeed) and status != 0:
                sys.exit("%s failed (status %d): %s" % (name, status, " ".join(command)))
            times[name].append(seconds)
            outputs[name].append(out)
    return times, outputs


def peak_bytes(command, runs):
    """Peak resident memory of the command in each of `runs` runs, from GNU time."""
    return [compare_tools.peak_memory(command, 0) for _ in range(runs)]


def google_benchmark(ctx, program, pattern, repetitions, env=None):
    """Per-repetition entries of a Google Benchmark run (pinned, repetitions interleaved at
    random), by run name, each list in repetition order; times converted to seconds."""
    command = ctx.pinned([program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"])
    run = subprocess.run(command, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(command), run.stderr[-2000:]))
    found = {}
    for entry in json.loads(run.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        entry["seconds"] = entry["real_time"] * UNIT_SECONDS[entry.get("time_unit", "ns")]
        found.setdefault(entry["run_name"], []).append(entry)
    for entries in found.values():
        entries.sort(key=lambda e: e.get("repetition_index", 0))
    return found


def seconds_of(entries):
    return [e["seconds"] for e in entries]


def load_average():
    return "%.2f %.2f %.2f" % os.getloadavg()


# ---- the sections ----

def section_factor4(ctx):
    """Factor 4 with the fast fourth root against its std::pow path, and the root alone."""
    program = ctx.program("factors_bench")
    sizes = (256, 1024, 4096)
    pattern = "BM_Factor4/n:(%s)/path:(%d|%d)/|BM_FourthRoot" % ("|".join(map(str, sizes)), FACTOR4_POW_PATH,
                                                                 FACTOR4_FAST_PATH)
    found = google_benchmark(ctx, program, pattern, ctx.args.repetitions)
    goals, rows = [], []
    for n in sizes:
        slow = found.get("BM_Factor4/n:%d/path:%d/real_time" % (n, FACTOR4_POW_PATH))
        fast = found.get("BM_Factor4/n:%d/path:%d/real_time" % (n, FACTOR4_FAST_PATH))
        text = "factor 4 at %d² with the fast fourth root at most 0.4 × its time with `std::pow`" % n
        if not slow or not fast:
            goals.append(goal(text, "not measured (no AVX2 with FMA on this processor)", False))
            continue
        r = ratios(seconds_of(fast), seconds_of(slow))
        goals.append(goal(text, "%s: %s ms against %s ms" % (spread(r, digits=3), spread(seconds_of(fast), 1e3),
                                                              spread(seconds_of(slow), 1e3)), median(r) <= 0.4))
        rows.append("| %d² | %s | %s | %s |" % (n, spread(seconds_of(fast), 1e3, 2), spread(seconds_of(slow), 1e3, 2),
                                                spread(r, digits=3)))
    roots, pows = found.get("BM_FourthRoot/fast:1/real_time"), found.get("BM_FourthRoot/fast:0/real_time")
    if roots:
        per_value = [e["per_value"] * 1e9 for e in roots]
        hard = median(e["hard_fraction"] for e in roots)
        pow_text = spread([e["per_value"] * 1e9 for e in pows], digits=2, unit=" ns") if pows else "—"
        goals.append(goal("the fourth root at most 4 ns per value amortised, hard lanes included",
                          "%s per value, %.2f %% of the values hard (`std::pow`: %s)" % (
                              spread(per_value, digits=2, unit=" ns"), 100 * hard, pow_text),
                          median(per_value) <= 4.0))
    else:
        goals.append(goal("the fourth root at most 4 ns per value", "not measured (no AVX2 with FMA)", False))
    details = ["`factors_bench`, %s interleaved at random, pinned to processor %s. Factor 4 on the "
               "mirror-tiled sample pair (astronaut, JPEG quality 30); the root alone on factor 4's covariances of "
               "32 rows of the 256² error (98304 values, in cache)." % (runs_text(ctx.args.repetitions, "repetitions"),
                                                                    ctx.cpu), "",
               "| size | fast root, ms | `std::pow`, ms | ratio |", "|---|---:|---:|---:|"] + rows
    return goals, details


STAGES = [
    ("BM_ReadPictures", "Reading both pictures"),
    ("BM_LowpassWeighting", "Low-pass weighting (a transform pair)"),
    ("BM_BandpassWeighting", "Band-pass weighting (a transform pair)"),
    ("BM_EdgeMap", "Edge map"),
    ("BM_Factor1", "Factor 1 (with its weighting)"),
    ("BM_Factor2", "Factor 2 (with its weighting)"),
    ("BM_Factor3", "Factor 3"),
    ("BM_Factor4/n:{n}/path:0", "Factor 4, plain loop, `std::pow`"),
    ("BM_Factor4/n:{n}/path:1", "Factor 4, SSE2, `std::pow`"),
    ("BM_Factor4/n:{n}/path:2", "Factor 4, AVX2, `std::pow`"),
    ("BM_Factor4/n:{n}/path:3", "Factor 4, AVX2 with FMA, fast root"),
    ("BM_Factor4/n:{n}/path:4", "Factor 4, AVX-512, fast root (a run's path where the processor has it)"),
    ("BM_Factor4PowFloor", "Factor 4's twelve `std::pow` calls per pixel alone"),
    ("BM_Factor5", "Factor 5"),
    ("BM_ComputeFactors", "All five factors (`compute_factors`)"),
]


def section_stages(ctx):
    """Every stage of a run at 256², 1024² and 4096² (informational)."""
    program = ctx.program("factors_bench")
    sizes = (256, 1024) if ctx.args.quick else (256, 1024, 4096)
    pattern = "-BM_FourthRoot" if not ctx.args.quick else "[/:](256|1024)(/|$)"
    found = google_benchmark(ctx, program, pattern, ctx.args.stage_repetitions)
    lines = ["`factors_bench`, %s interleaved at random, pinned: time per call, median (lowest to "
             "highest), and per pixel. Factors 3 to 5 read the error that factor 2 leaves; the `pow` calls alone at "
             "4096² are timed over 256 rows in the middle." % runs_text(ctx.args.stage_repetitions, "repetitions"), "",
             "| stage | " + " | ".join("%d²" % n for n in sizes) + " |", "|---|" + "---:|" * len(sizes)]
    for key, label in STAGES:
        cells = []
        for n in sizes:
            name = (key.format(n=n) if "{n}" in key else "%s/%d" % (key, n)) + "/real_time"
            entries = found.get(name)
            if not entries:
                cells.append("—")
                continue
            per_pixel = median(e["per_pixel"] for e in entries) * 1e9
            cells.append("%s ms, %.3g ns/px" % (spread(seconds_of(entries), 1e3, 3), per_pixel))
        lines.append("| %s | %s |" % (label, " | ".join(cells)))
    return [], lines


def section_fft(ctx):
    """The transform pair against FFTW's split interface (informational)."""
    program = ctx.program("fft_bench")
    sizes = (256, 512, 1024, 2039, 2048) if ctx.args.quick else (256, 512, 1024, 2039, 2048, 4096)
    pattern = "^(fast|fftw)/(double|float)/(%s)/" % "|".join(map(str, sizes))
    found = google_benchmark(ctx, program, pattern, ctx.args.fft_repetitions)
    rows, goals_text, have_fftw = [], [], False
    for kind in ("double", "float"):
        for n in sizes:
            ours = found.get("fast/%s/%d/%d" % (kind, n, n))
            theirs = found.get("fftw/%s/%d/%d" % (kind, n, n))
            if not ours:
                continue
            if theirs:
                have_fftw = True
                r = ratios(seconds_of(ours), seconds_of(theirs))
                rows.append("| %s | %d² | %s | %s | %s |" % (kind, n, spread(seconds_of(ours), 1e3, 2),
                                                           spread(seconds_of(theirs), 1e3, 2), spread(r, digits=2)))
                if kind == "double":
                    goals_text.append("%.2f at %d²" % (median(r), n))
            else:
                rows.append("| %s | %d² | %s | — | — |" % (kind, n, spread(seconds_of(ours), 1e3, 2)))
    goals = [goal("transform pair against FFTW (FFTW_ESTIMATE, split arrays), informational",
                  ("time / FFTW's, double: " + ", ".join(goals_text)) if have_fftw else "FFTW not installed", None)]
    details = ["`fft_bench`, forward and inverse 2-D transforms as the weighting filters run them (each filter runs "
               "one pair), %s interleaved at random, pinned; FFTW plans made outside the timing; 2039 is prime."
               % runs_text(ctx.args.fft_repetitions, "repetitions"), "",
               "| type | size | zomi's FFT, ms per pair | FFTW, ms per pair | ratio |",
               "|---|---|---:|---:|---:|"] + rows
    return goals, details


def whole_runs_table(times, scale, unit):
    lines = ["| program | median %s | lowest | highest |" % unit, "|---|---:|---:|---:|"]
    for name, values in times.items():
        lines.append("| %s | %.3f | %.3f | %.3f |" % (name, median(values) * scale, min(values) * scale,
                                                      max(values) * scale))
    return lines


def section_psnr(ctx):
    """zomi at 256² against ImageMagick's compare -metric PSNR, whole processes."""
    ref, coded, how = ctx.pair(256)
    zomi = ctx.program("zomi")
    commands = {"zomi -s 256": [zomi, "-s", "256", ref, coded]}
    text = "zomi at 256² at most 0.6 × ImageMagick `compare -metric PSNR` (whole processes)"
    if not shutil.which("compare"):
        return [goal(text, "not measured (no `compare`: apt-get install imagemagick)", False)], []
    # compare exits with 1 when the pictures differ: its status is not looked at.
    commands["compare -metric PSNR"] = ["compare", "-metric", "PSNR", "-size", "256x256", "-depth", "8",
                                        "gray:" + ref, "gray:" + coded, "null:"]
    times, _ = alternate(ctx, commands, ctx.args.runs)
    r = ratios(times["zomi -s 256"], times["compare -metric PSNR"])
    goals = [goal(text, "%s: %s ms against %s ms" % (spread(r, digits=2), spread(times["zomi -s 256"], 1e3),
                                                      spread(times["compare -metric PSNR"], 1e3)), median(r) <= 0.6)]
    details = ["256² pair (%s), %s each taking turns, pinned; wall time of the whole process." % (
                   how, runs_text(ctx.args.runs)),
               ""] + whole_runs_table(times, 1e3, "ms")
    return goals, details


def section_compare1080(ctx):
    """zomi-compare on one processor at 1920 x 1080 against ImageMagick's compare -metric PSNR."""
    width, height = 1920, 1080
    ref_raw, coded_raw, how = ctx.pair(width)
    files = []
    for name, raw in (("ref", ref_raw), ("coded", coded_raw)):
        with open(raw, "rb") as f:
            pixels = f.read()[:width * height]   # the top 1080 rows of the square pair
        path = os.path.join(ctx.folder, "%s1080p.pgm" % name)
        with open(path, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (width, height) + pixels)
        files.append(path)
    text = "zomi-compare on one processor at 1920 × 1080 at most 1.8 × ImageMagick `compare -metric PSNR`"
    if not shutil.which("compare"):
        return [goal(text, "not measured (no `compare`: apt-get install imagemagick)", False)], []
    commands = {"zomi-compare 1080p": [ctx.program("zomi-compare")] + files,
                "compare -metric PSNR": ["compare", "-metric", "PSNR"] + files + ["null:"]}
    times, _ = alternate(ctx, commands, ctx.args.runs)
    r = ratios(times["zomi-compare 1080p"], times["compare -metric PSNR"])
    goals = [goal(text + " (whole processes, both reading the same PGM files)",
                  "%s: %s ms against %s ms" % (spread(r, digits=2), spread(times["zomi-compare 1080p"], 1e3),
                                                spread(times["compare -metric PSNR"], 1e3)), median(r) <= 1.8)]
    details = ["The top 1080 rows of the 1920² pair (%s) as PGM files, %s each taking turns, pinned; wall time of "
               "the whole process." % (how, runs_text(ctx.args.runs)), ""] + whole_runs_table(times, 1e3, "ms")
    return goals, details


def section_ssim(ctx):
    """zomi at 4096² against scikit-image's structural_similarity, and zomi's peak memory."""
    n = 4096
    ref, coded, how = ctx.pair(n)
    zomi = [ctx.program("zomi"), "-s", str(n), ref, coded]
    python = ctx.args.python
    have_skimage = subprocess.run([python, "-c", "import skimage.metrics"], capture_output=True).returncode == 0
    commands = {"zomi -s 4096": zomi}
    if have_skimage:
        commands["scikit-image SSIM"] = [python, "-c", SSIM_TIMED, str(n), ref, coded]
    times, outputs = alternate(ctx, commands, ctx.args.large_runs)
    goals, details = [], ["4096² pair (%s), %s each taking turns, pinned. scikit-image: `structural_similarity"
                          "(a, b, data_range=255)` on the two uint8 arrays read with `numpy.fromfile`; its whole "
                          "process is the interpreter's start, the imports of numpy and scikit-image, reading both "
                          "files and the call; the call alone is timed inside the process with `time.perf_counter`."
                          % (how, runs_text(ctx.args.large_runs)), ""]
    text = "zomi at 4096² at most 0.6 × scikit-image SSIM"
    if have_skimage:
        calls = [float(out.split()[1]) for out in outputs["scikit-image SSIM"]]
        whole = ratios(times["zomi -s 4096"], times["scikit-image SSIM"])
        alone = ratios(times["zomi -s 4096"], calls)
        goals.append(goal(text + " (whole processes, both reading the same raw files)",
                          "%s: %s s against %s s" % (spread(whole, digits=2), spread(times["zomi -s 4096"], digits=2),
                                                      spread(times["scikit-image SSIM"], digits=2)),
                          median(whole) <= 0.6))
        goals.append(goal(text + " (zomi's whole process against the SSIM call alone, the stricter view)",
                          "%s: against %s s" % (spread(alone, digits=2), spread(calls, digits=2)),
                          median(alone) <= 0.6))
        times["scikit-image: the call alone"] = calls
    else:
        goals.append(goal(text, "not measured (no scikit-image: `scripts/deps.sh bench`)", False))
    details += whole_runs_table(times, 1.0, "s")
    peaks = peak_bytes(zomi, ctx.args.memory_runs)
    per_pixel = [p / (n * n) for p in peaks]
    goals.append(goal("zomi's peak memory at 4096² at most 21 bytes per pixel without `-f` (GNU time's maximum resident set)",
                      "%s bytes per pixel (%.1f MiB)" % (spread(per_pixel, digits=2), median(peaks) / 2**20),
                      0 < median(per_pixel) <= 21))
    details += ["", "Peak resident memory (GNU time, %s): zomi %s bytes per pixel" % (
        runs_text(ctx.args.memory_runs), spread(per_pixel, digits=2))]
    if have_skimage:
        sk = peak_bytes(commands["scikit-image SSIM"], 1)
        details[-1] += "; scikit-image's process %.1f bytes per pixel (one run)." % (sk[0] / (n * n))
    else:
        details[-1] += "."
    return goals, details


def section_prime(ctx):
    """-s 2039 against -s 2048, whole processes."""
    zomi = ctx.program("zomi")
    commands = {"zomi -s 2039": [zomi, "-s", "2039"] + list(ctx.pair(2039)[:2]),
                "zomi -s 2048": [zomi, "-s", "2048"] + list(ctx.pair(2048)[:2])}
    times, _ = alternate(ctx, commands, ctx.args.large_runs)
    r = ratios(times["zomi -s 2039"], times["zomi -s 2048"])
    goals = [goal("-s 2039 (a prime side) at most 4 × the time of -s 2048",
                  "%s: %s s against %s s" % (spread(r, digits=2), spread(times["zomi -s 2039"], digits=2),
                                              spread(times["zomi -s 2048"], digits=2)), median(r) <= 4.0)]
    details = ["Mirror-tiled pairs of 2039² and 2048² (%s), %s each taking turns, pinned; the transform pairs of "
               "both sides are in the FFT section's table." % (ctx.pair(2048)[2], runs_text(ctx.args.large_runs)),
               ""] + whole_runs_table(times, 1.0, "s")
    return goals, details


EXACT_TESTS = [
    ("zomi_factors_program_test", "the sample pairs' outputs: golden `-d 2` text byte for byte, factor-map checksums, "
                                  "agreement with the independent outputs"),
    ("zomi_factors_exact_test", "every fast path of the factor stage against its plain per-pixel version, bit for bit"),
    ("zomi_fourth_root_test", "the fast fourth root against `std::pow`, bit for bit"),
    ("fft_tests", "the transform, pinned bits included"),
]


def gtest_counts(program):
    run = subprocess.run([program], capture_output=True, text=True)
    passed = re.search(r"\[  PASSED  \] (\d+) test", run.stdout)
    failed = re.search(r"\[  FAILED  \] (\d+) test", run.stdout)
    return (int(passed.group(1)) if passed else 0), (int(failed.group(1)) if failed else 0), run.returncode


def same_outputs(zomi, reference, n, ref, coded, folder):
    """True when both programs print the same -d 2 text and write the same factor maps."""
    results = []
    for name, program in (("new", zomi), ("old", reference)):
        prefix = os.path.join(folder, "%s%d" % (name, n))
        run = subprocess.run([program, "-d", "2", "-f", prefix, "-s", str(n), ref, coded], capture_output=True)
        results.append((run.returncode, run.stdout, run.stderr, prefix))
    (rc_a, out_a, err_a, pre_a), (rc_b, out_b, err_b, pre_b) = results
    maps_equal = all(filecmp.cmp("%s.factor%d" % (pre_a, k), "%s.factor%d" % (pre_b, k), shallow=False)
                     for k in range(1, MAP_COUNT + 1))
    return rc_a == rc_b == 0 and out_a == out_b and err_a == err_b and maps_equal


def section_exact(ctx):
    """Every output unchanged to the last bit: the golden and bit-for-bit tests of this build."""
    lines = ["The test programs of this build, run whole:", "", "| test program | what it pins | passed | failed |",
             "|---|---|---:|---:|"]
    all_passed, ran, total = True, 0, 0
    for name, what in EXACT_TESTS:
        program = ctx.program(name)
        if not program:
            lines.append("| `%s` | %s | not built | — |" % (name, what))
            all_passed = False
            continue
        passed, failed, status = gtest_counts(program)
        ran += 1
        total += passed
        all_passed = all_passed and failed == 0 and status == 0 and passed > 0
        lines.append("| `%s` | %s | %d | %d |" % (name, what, passed, failed))
    measured = "%d tests in %d programs: %s" % (total, ran, "all pass" if all_passed else "**failures** (see below)")
    if ctx.args.reference_zomi:
        same = []
        for n in (256, 2039, 2048):
            ref, coded, _ = ctx.pair(n)
            same.append((n, same_outputs(ctx.program("zomi"), ctx.args.reference_zomi, n, ref, coded, ctx.folder)))
        all_passed = all_passed and all(s for _, s in same)
        measured += "; against `%s`: `-d 2` text and the five factor maps %s" % (
            ctx.args.reference_zomi, ", ".join("%d² %s" % (n, "the same" if s else "**differ**") for n, s in same))
    return [goal("every output unchanged to the last bit", measured, all_passed)], lines


def section_libzomi(ctx):
    """The library's zomi_score against the factor stage it wraps (informational)."""
    program = ctx.program("libzomi_bench")
    if not program:
        return [goal("libzomi's call against the factor stage", "not measured (libzomi_bench not built)", False)], []
    found = google_benchmark(ctx, program, "BM_ZomiScore|BM_ComputeFactorsDirect", ctx.args.repetitions)
    rows, texts = [], []
    for n in (256, 1024, 2048):
        direct = found.get("BM_ComputeFactorsDirect/%d/real_time" % n)
        plain = found.get("BM_ZomiScore/%d/real_time" % n)
        maps = found.get("BM_ZomiScoreWithMaps/%d/real_time" % n)
        if not direct or not plain:
            continue
        r = ratios(seconds_of(plain), seconds_of(direct))
        rm = ratios(seconds_of(maps), seconds_of(direct)) if maps else None
        texts.append("%.3f at %d²" % (median(r), n))
        rows.append("| %d² | %s | %s | %s | %s | %s |" % (
            n, spread(seconds_of(direct), 1e3, 2), spread(seconds_of(plain), 1e3, 2), spread(r, digits=3),
            spread(seconds_of(maps), 1e3, 2) if maps else "—", spread(rm, digits=3) if rm else "—"))
    goals = [goal("libzomi: `zomi_score` against the factor stage (`compute_factors`) it wraps, informational",
                  "time / the stage's: " + ", ".join(texts), None)]
    details = ["`libzomi_bench`, %s interleaved at random, pinned, on the mirror-tiled sample pair."
               % runs_text(ctx.args.repetitions, "repetitions"), "",
               "| size | `compute_factors`, ms | `zomi_score`, ms | ratio | with all ten maps, ms | ratio |",
               "|---|---:|---:|---:|---:|---:|"] + rows
    return goals, details


def section_python_call(ctx):
    """One zomi.score call against the library's own call, in one process."""
    program = ctx.program("python_call_bench")
    text = "Python: one `zomi.score` call at 256² at most 1.05 × the library's own time"
    if not program:
        return [goal(text, "not measured (python_call_bench not built)", False)], []
    # An embedded interpreter finds its library folders from the first `python3` on PATH: the one
    # the build was made for comes first.
    env = dict(os.environ)
    interpreter = cache_value(ctx.build, "Python3_EXECUTABLE") or ctx.args.python
    env["PATH"] = os.path.dirname(interpreter) + os.pathsep + env.get("PATH", "")
    found = google_benchmark(ctx, program, ".", ctx.args.python_repetitions, env)
    rows, goals = [], []
    for library, module, label in (("BM_LibraryScore/256", "BM_PythonScore/256", "score, 256²"),
                                   ("BM_LibraryScore/8", "BM_PythonScore/8", "score, 8²"),
                                   ("BM_LibraryMaps/256", "BM_PythonMaps/256", "maps, 256²")):
        a, b = found.get(module), found.get(library)
        if not a or not b:
            continue
        r = ratios(seconds_of(a), seconds_of(b))
        rows.append("| %s | %s | %s | %s |" % (label, spread(seconds_of(b), 1e6, 1), spread(seconds_of(a), 1e6, 1),
                                               spread(r, digits=4)))
        if label == "score, 256²":
            goals.append(goal(text, "%s: %s µs against %s µs" % (spread(r, digits=4), spread(seconds_of(a), 1e6),
                                                                  spread(seconds_of(b), 1e6)), median(r) <= 1.05))
    if not goals:
        goals.append(goal(text, "not measured", False))
    details = ["`python_call_bench` (interpreter embedded, the built module), %s interleaved at random, "
               "pinned." % runs_text(ctx.args.python_repetitions, "repetitions"), "",
               "| call | library, µs | Python module, µs | ratio |", "|---|---:|---:|---:|"] + rows
    return goals, details


def python_env(ctx):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.path.join(ctx.build, "python") + (os.pathsep + env["PYTHONPATH"] if env.get("PYTHONPATH")
                                                             else "")
    return env


def section_python_memory(ctx):
    """Resident memory over 10^4 calls of the module, after the first hundred."""
    calls = ctx.args.memory_calls
    out = os.path.join(ctx.folder, "memory.json")
    subprocess.run(ctx.pinned([ctx.args.python, os.path.join(HERE, "python_memory.py"), "--calls", str(calls),
                               "--json", out]), env=python_env(ctx), check=True, capture_output=True)
    with open(out) as f:
        data = json.load(f)
    growth = [(now - data["settled"]) / 1024 for _, now in data["readings"]]
    end = (data["final"] - data["settled"]) / 1024
    worst = max(abs(g) for g in growth + [end])
    goals = [goal("Python: %d calls leave the resident memory flat within 1 MiB after the first %d" % (
                      calls, data["warm_up"]),
                  "growth %+.0f KiB at the end, %s KiB over the %d readings (%.2f MiB resident after %d calls)" % (
                      end, spread(growth, digits=0), len(growth), data["settled"] / 2**20, data["warm_up"]),
                  worst <= 1024)]
    details = ["`bench/python_memory.py --calls %d`, pinned: `zomi.score`, `zomi.maps` and a refused argument in "
               "turn; resident memory (/proc/self/statm) after the first %d calls, then %d times." % (
                   calls, data["warm_up"], len(growth)), "",
               "| calls | resident MiB | since call %d, KiB |" % data["warm_up"], "|---:|---:|---:|"]
    details += ["| %d | %.2f | %+.0f |" % (number, now / 2**20, (now - data["settled"]) / 1024)
                for number, now in data["readings"]]
    return goals, details


def section_batch(ctx):
    """200 pairs: zomi-compare --jobs 15 against --jobs 1 against 200 separate zomi processes."""
    jobs, repeats = ctx.args.jobs, ctx.args.batch_repeats
    run = subprocess.run(["bash", os.path.join(HERE, "batch_speed.sh"), ctx.build, str(ctx.cpu), str(jobs),
                          str(repeats)], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("batch_speed.sh failed:\n" + run.stderr)
    runs = {}
    for line in run.stdout.splitlines():
        m = re.match(r"\| (.+?) +\| +[0-9.]+ \| ([0-9. ]+)\|", line)
        if m:
            runs[m.group(1).strip()] = [float(x) for x in m.group(2).split()]
    names = list(runs)
    separate, one, many = (runs[k] for k in names)
    r_many, r_one = ratios(many, one), ratios(one, separate)
    goals = [goal("batch of 200 pairs: `zomi-compare --jobs %d` at most 1/10 of `--jobs 1`" % jobs,
                  "%s: %s s against %s s" % (spread(r_many, digits=3), spread(many, digits=3), spread(one, digits=3)),
                  verdict(median(r_many) <= 0.1, jobs)),
             goal("batch of 200 pairs: `--jobs 1` at most 1.1 × 200 separate zomi processes",
                  "%s: %s s against %s s" % (spread(r_one, digits=3), spread(one, digits=3),
                                             spread(separate, digits=3)),
                  median(r_one) <= 1.1)]
    details = ["`bench/batch_speed.sh BUILD %s %d %d`: 200 pairs of 256² (copies of the four sample pairs), %s "
               "taking turns; scores checked against zomi's first. `--jobs 1` and the separate processes pinned to "
               "processor %s, `--jobs %d` unpinned." % (ctx.cpu, jobs, repeats, runs_text(repeats, "repeats"),
                                                        ctx.cpu, jobs),
               "", "| run | median s | lowest | highest |", "|---|---:|---:|---:|"]
    details += ["| %s | %.3f | %.3f | %.3f |" % (k, median(v), min(v), max(v)) for k, v in runs.items()]
    return goals, details


def section_dask(ctx):
    """The Dask example over 200 pairs of 256² on 15 worker processes against one."""
    workers, runs = ctx.args.jobs, ctx.args.dask_runs
    out = os.path.join(ctx.folder, "dask.json")
    subprocess.run([ctx.args.python, os.path.join(HERE, "python_dask_scale.py"), "--runs", str(runs), "--workers",
                    str(workers), "--json", out], env=python_env(ctx), check=True, capture_output=True)
    with open(out) as f:
        data = json.load(f)
    one_scored = [s for s, _ in data["one_worker"]]
    many_scored = [s for s, _ in data["many_workers"]]
    one_whole = [w for _, w in data["one_worker"]]
    many_whole = [w for _, w in data["many_workers"]]
    r = ratios(many_scored, one_scored)
    r_whole = ratios(many_whole, one_whole)
    r_loop = ratios(many_scored, data["loop"])
    goals = [goal("Dask example, 200 pairs of 256²: %d worker processes at most 1/8 of the time of one" % workers,
                  "%s of the scoring time: %s s against %s s; whole runs, cluster start included: %s; "
                  "against a plain loop of `zomi.score` in one process: %s" % (
                      spread(r, digits=3), spread(many_scored, digits=3), spread(one_scored, digits=3),
                      spread(r_whole, digits=3), spread(r_loop, digits=3)), verdict(median(r) <= 0.125, workers))]
    details = ["`bench/python_dask_scale.py --runs %d --workers %d`: examples/dask/score_pairs.py on a LocalCluster "
               "of 1 and of %d worker processes and a plain loop in one process, taking turns run by run; the "
               "scoring time is the example's `--timing` line (cluster started, module imported on every worker); "
               "every run's CSV the same." % (runs, workers, workers), "",
               "| how | scoring s | whole run s |", "|---|---:|---:|",
               "| `zomi.score` in a loop, one process | %s | |" % spread(data["loop"], digits=3),
               "| score_pairs.py, 1 worker | %s | %s |" % (spread(one_scored, digits=3), spread(one_whole, digits=3)),
               "| score_pairs.py, %d workers | %s | %s |" % (workers, spread(many_scored, digits=3),
                                                            spread(many_whole, digits=3))]
    return goals, details


def section_video(ctx):
    """A 1080p Y4M pair of 60 frames: zomi-compare against ffmpeg's ssim filter; flat memory."""
    out = os.path.join(ctx.folder, "video.json")
    subprocess.run([ctx.args.python, os.path.join(HERE, "video_speed.py"), ctx.build, "--runs",
                    str(ctx.args.large_runs), "--json", out], env=python_env(ctx), check=True, capture_output=True)
    with open(out) as f:
        data = json.load(f)
    ours, theirs = data["times"]["zomi-compare"], data["times"]["ffmpeg ssim"]
    r = ratios(ours, theirs)
    long_peak, short_peak = (median(data["peak_kib"][k]) for k in ("120 frames", "30 frames"))
    goals = [goal("1080p Y4M pair of 60 frames: zomi-compare at most 5 × ffmpeg's ssim filter",
                  "%s: %s s against %s s (load %s, then %s)" % (
                      spread(r, digits=2), spread(ours, digits=2), spread(theirs, digits=3),
                      data["load_before"], data["load_after"]),
                  verdict(median(r) <= 5, data["threads"])),
             goal("1080p Y4M pair: peak memory at 120 frames within 1.25 × that at 30 frames",
                  "%.3f: %.0f MiB against %.0f MiB" % (long_peak / short_peak, long_peak / 1024, short_peak / 1024),
                  long_peak <= 1.25 * short_peak)]
    details = ["`bench/video_speed.py BUILD --runs %d`: a pan over scikit-image's photographs at 1920 × 1080, "
               "coded with libx264 (crf 28, %d bytes for 120 frames) and decoded back to Y4M; zomi-compare "
               "(default threads, %d processors) and `ffmpeg -lavfi ssim` taking turns; zomi-compare's rows with "
               "`--threads 1` checked equal to the default's first. Mean score %.4f." % (
                   ctx.args.large_runs, data["coded_bytes"], data["threads"], data["mean_score"])]
    return goals, details


def section_root_check(ctx):
    """The differential check of the fast fourth root against std::pow."""
    program = ctx.program("fourth_root_check")
    values, threads = ctx.args.check_values, ctx.args.jobs
    started = time.perf_counter()
    run = subprocess.run([program, str(values), str(threads)], capture_output=True, text=True)
    seconds = time.perf_counter() - started
    sets = []
    for line in run.stdout.splitlines():
        m = re.match(r"(.+?) +(\d+) values, hard ([0-9.]+) %, (\d+) mismatches", line)
        if m:
            sets.append((m.group(1), int(m.group(2)), float(m.group(3)), int(m.group(4))))
    if not sets or sets[-1][0] != "all":
        if "nothing to check" in run.stdout:
            return [goal("fourth root: the differential check against `std::pow`", "not run (no AVX2 with FMA)",
                         False)], []
        sys.exit("fourth_root_check failed:\n" + run.stdout[-2000:] + run.stderr[-2000:])
    _, count, hard, mismatches = sets[-1]
    shown = [line for line in run.stdout.splitlines() if line.startswith("mismatch")]
    goals = [goal("fourth root: bit for bit equal to `std::pow` in the differential check",
                  "%d mismatches in %.3g values (%d), %.3f %% hard" % (mismatches, count, count, hard),
                  mismatches == 0 and run.returncode == 0)]
    details = ["`fourth_root_check %d %d` (%d threads, %.1f s)." % (values, threads, threads, seconds), "",
               "| values | count | hard | mismatches |", "|---|---:|---:|---:|"]
    details += ["| %s | %d | %.4f %% | %d |" % s for s in sets]
    details += ["", "```"] + shown[:20] + ["```"] if shown else []
    return goals, details


def measured_lines(command, env=None):
    """{name: [dict of key=value]} from the lines a bench program prints."""
    run = subprocess.run(command, capture_output=True, text=True, env=env, check=True)
    found = {}
    for line in run.stdout.splitlines():
        words = line.split()
        if not words:
            continue
        found.setdefault(words[0], []).append({k: v for k, v in (w.split("=", 1) for w in words[1:])})
    return found


def section_engines(ctx):
    """libzomi's engines and the Python module on all processors."""
    program = ctx.program("engine_bench")
    if not program:
        return [goal("libzomi engines on all processors", "not measured (engine_bench not built)", False)], []
    rounds = str(max(3, ctx.args.repetitions // 2))
    lib = measured_lines([program, rounds, "8"])
    py = measured_lines([ctx.args.python, os.path.join(HERE, "python_threads.py"), rounds, "8"], env=python_env(ctx))
    load = load_average()

    def values(found, name, key):
        return [float(entry[key]) for entry in found.get(name, [])]

    goals = []
    rows = []
    checks = [
        ("libzomi: 8 threads each scoring 256² pairs, throughput / one thread's", values(lib, "throughput256", "ratio"),
         lambda m: m >= 6.5, "at least 6.5"),
        ("Python: a pool of 8 threads on `zomi.score` at 256², throughput / one thread's",
         values(py, "pool256", "ratio"), lambda m: m >= 6.0, "at least 6"),
        ("libzomi: one 4096² pair, default threads / one thread", values(lib, "large4096", "ratio"),
         lambda m: m <= 0.2, "at most 0.2"),
        ("Python: one 4096² pair on `zomi.Engine()` / scikit-image's SSIM", values(py, "large4096", "ssim_ratio"),
         lambda m: m <= 0.15, "at most 0.15"),
        ("libzomi: one reference against 16 codings at 1024², held reference / 16 one-shot calls",
         values(lib, "sweep1024", "ratio"), lambda m: m <= 0.9, "at most 0.9"),
    ]
    for text, measured, test, limit in checks:
        if not measured:
            goals.append(goal(text, "not measured", False))
            continue
        goals.append(goal("%s (%s)" % (text, limit), spread(measured, digits=3), test(median(measured))))
    for name, entries in list(lib.items()) + [("python " + k, v) for k, v in py.items()]:
        for entry in entries:
            rows.append("| %s | %s |" % (name, ", ".join("%s=%s" % kv for kv in entry.items())))
    details = ["`engine_bench` and `python_threads.py`, %s rounds each, the compared runs alternating; not pinned "
               "(they use several processors); load average before: %s." % (rounds, load), "",
               "| measurement | figures |", "|---|---|"] + rows
    return goals, details


def section_report(ctx):
    """zomi-compare --report: the page of 200 pairs and of a 600-frame video, size and load time in Chromium."""
    out = os.path.join(ctx.folder, "report.json")
    subprocess.run([ctx.args.python, os.path.join(HERE, "report_bench.py"), "--build", ctx.build, "--jobs",
                    str(ctx.args.jobs), "--runs", "3" if ctx.args.quick else "9", "--json", out],
                   check=True, capture_output=True)
    with open(out) as f:
        figures = json.load(f)
    names = {"batch": "a report of 200 pairs", "video": "a report of a 600-frame video"}
    goals = []
    for kind in ("batch", "video"):
        f = figures[kind]
        goals.append(goal("%s opens in headless Chromium in under 2 s" % names[kind],
                          "%s s from navigation to the load event; %.2f s with the browser's start" % (
                              spread(f["load_seconds"], digits=3), f["cold_seconds"]),
                          median(f["load_seconds"]) < 2.0 and not f["errors"]))
        goals.append(goal("%s stays under 20 MB" % names[kind], "%.2f MB" % (f["bytes"] / 1e6), f["bytes"] < 20e6))
    details = ["`bench/report_bench.py`: the batch is the two sample pictures each coded as grey JPEG at qualities 1 "
               "to 100 (`--jobs %d`, its 12 lowest-scoring pairs shown whole, a thumbnail for each of the 200); the "
               "video is 600 frames of 256 × 192 panning over the samples, quantised with a step that changes every "
               "frame (its 3 lowest-scoring frames shown whole). Loads: one headless Chromium with the network off, "
               "a fresh navigation to the file each run." % ctx.args.jobs,
               "", "| report | size | elements | load, median s | lowest | highest | browser start and load s | "
               "written in s |", "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for kind in ("batch", "video"):
        f = figures[kind]
        details.append("| %s | %.2f MB | %d | %.3f | %.3f | %.3f | %.2f | %.2f |" % (
            names[kind], f["bytes"] / 1e6, f["elements"], median(f["load_seconds"]), min(f["load_seconds"]),
            max(f["load_seconds"]), f["cold_seconds"], f["run_seconds"]))
    return goals, details


# name, title, function, uses the whole machine
SECTIONS = [
    ("factor4", "Factor 4 and the fourth root", section_factor4, False),
    ("psnr", "zomi at 256² against `compare -metric PSNR`", section_psnr, False),
    ("ssim", "zomi at 4096² against scikit-image's SSIM; peak memory", section_ssim, False),
    ("compare1080", "zomi-compare at 1920 × 1080 against `compare -metric PSNR`", section_compare1080, False),
    ("prime", "A prime side: -s 2039 against -s 2048", section_prime, False),
    ("exact", "Every output unchanged", section_exact, False),
    ("libzomi", "The library's call", section_libzomi, False),
    ("python-call", "The Python module's call", section_python_call, False),
    ("python-memory", "The Python module's memory over many calls", section_python_memory, False),
    ("fft", "The transform pair against FFTW", section_fft, False),
    ("stages", "Stages of a run", section_stages, False),
    ("batch", "Batches: zomi-compare --jobs", section_batch, True),
    ("dask", "Many pairs on a Dask cluster", section_dask, True),
    ("engines", "Engines on all processors", section_engines, True),
    ("video", "Video: zomi-compare on a 1080p Y4M pair", section_video, True),
    ("root-check", "The differential check of the fourth root", section_root_check, True),
    ("report", "The HTML report in a browser", section_report, True),
]


# ---- building ----

def build_tree(args):
    """The build folder: --build as it is, or a Release build made (or brought up to date) here."""
    if args.build:
        build = os.path.abspath(args.build)
    else:
        build = os.path.join(ROOT, "build-results")
        log("building a Release build in %s (%d jobs)" % (build, args.build_jobs))
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release"] + generator,
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--parallel", str(args.build_jobs)], check=True,
                       stdout=subprocess.DEVNULL)
    cache = os.path.join(build, "CMakeCache.txt")
    if not os.path.exists(cache):
        sys.exit("not a CMake build folder: %s" % build)
    with open(cache) as f:
        build_type = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", f.read(), re.M)
    if not build_type or build_type.group(1) != "Release":
        sys.exit("%s is not a Release build" % build)
    for name in ("zomi", "zomi-compare", "factors_bench", "fft_bench", "fourth_root_check"):
        if not os.path.exists(os.path.join(build, "bin", name)):
            sys.exit("not built in %s: %s (the benchmarks need Google Benchmark: scripts/deps.sh)" % (build, name))
    return build


# ---- the machine ----

def cache_value(build, key):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            m = re.search(r"^%s:\w+=(.*)$" % re.escape(key), f.read(), re.M)
        return m.group(1) if m else ""
    except OSError:
        return ""


def first_line(command):
    try:
        run = subprocess.run(command, capture_output=True, text=True)
        return (run.stdout or run.stderr).strip().splitlines()[0]
    except (OSError, IndexError):
        return "—"


def compile_flags(build):
    """The compiler's options for the factor stage's sources, as the build runs them."""
    for name in ("build.ninja", os.path.join("factors", "CMakeFiles", "zomi_factors.dir", "flags.make")):
        try:
            with open(os.path.join(build, name)) as f:
                text = f.read()
        except OSError:
            continue
        m = re.search(r"^\s*(?:FLAGS|CXX_FLAGS) = (.*-ffp-contract.*)$", text, re.M)
        if m:
            return "compile options (as the build gives them to a source): " + m.group(1).strip()
    return "compile options: CMAKE_CXX_FLAGS_RELEASE=%s" % cache_value(build, "CMAKE_CXX_FLAGS_RELEASE")


def machine(build, python):
    lscpu = subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines()
    keep = ("Model name", "CPU(s):", "Thread(s) per core", "L1d", "L2", "L3", "Hypervisor")
    compiler = cache_value(build, "CMAKE_CXX_COMPILER")
    return {
        "lscpu": [re.sub(r"\s{2,}", " ", line) for line in lscpu if line.startswith(keep)],
        "kernel": platform.release(),
        "compiler": "%s: %s" % (compiler, first_line([compiler or "c++", "--version"])),
        "flags": compile_flags(build),
        "python": first_line([python, "-c", "import sys, numpy; print(sys.version.split()[0], 'numpy', "
                                            "numpy.__version__)"]),
        "skimage": first_line([python, "-c", "import skimage; print('scikit-image', skimage.__version__)"]),
        "dask": first_line([python, "-c", "import distributed; print('distributed', distributed.__version__)"]),
        "imagemagick": first_line(["compare", "-version"]),
    }


# ---- the report ----

def write_report(path, everything, order):
    data = everything["sections"]
    runs = sorted({s["run"] for s in data.values()})
    lines = ["# Speed of zomi: measured results", "",
             "Written by `bench/make_results.py`; every figure below comes from its run%s of %s UTC. Regenerate "
             "(benchmark packages first, `bash scripts/deps.sh bench`): `python3 bench/make_results.py` (or "
             "`--build DIR` for an existing Release build with benchmarks; `--help` for the sections)."
             % ("s" if len(runs) > 1 else "", ", ".join(runs)), "",
             "Each comparison is measured side by side in one run: whole processes take turns run by run, "
             "Google Benchmark pairs run with their repetitions interleaved at random. Single-threaded work "
             "is pinned to one processor (`taskset -c`). A figure is the median with the lowest and highest run "
             "in parentheses; a ratio is the median of the ratios of paired runs.", "",
             "## Goals", "", "| goal | measured: median (lowest to highest) | met |", "|---|---|---|"]
    for name in order:
        if name not in data:
            continue
        for g in data[name]["goals"]:
            lines.append("| %s | %s | %s |" % (g["goal"], g["measured"], met_text(g["met"])))
    lines += [""]
    if os.path.exists(NOTES):
        with open(NOTES) as f:
            lines += [f.read().rstrip(), ""]
    for name in order:
        if name not in data or not data[name]["details"]:
            continue
        lines += ["## %s" % data[name]["title"], ""] + data[name]["details"] + [""]
    lines += ["## Sections of the run", "", "| section | measured at (UTC) | took | load average before | after |",
              "|---|---|---:|---|---|"]
    for name in order:
        if name in data:
            s = data[name]
            lines.append("| %s | %s | %.0f s | %s | %s |" % (name, s["when"], s["seconds"], s["load_before"],
                                                             s["load_after"]))
    latest = max(data.values(), key=lambda s: s["when"])
    m = latest["machine"]
    lines += ["", "## Machine", "", "```"] + m["lscpu"] + [
        "processors usable by the run: %s" % latest.get("processors", "—"),
        "kernel " + m["kernel"], m["compiler"], m["flags"], "Python " + m["python"], m["skimage"], m["dask"],
        m["imagemagick"]]
    for run in runs:
        info = everything["runs"].get(run, {})
        lines.append("run %s: sections %s; load average at the start %s, at the end %s" % (
            run, ", ".join(info.get("sections", [])), info.get("load_start", "—"), info.get("load_end", "—")))
    lines += ["```", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="sections: " + ", ".join(s[0] for s in SECTIONS))
    parser.add_argument("--build", help="an existing Release build with benchmarks (default: build build-results/)")
    parser.add_argument("--build-jobs", type=int, default=os.cpu_count(), help="parallel jobs of the build")
    parser.add_argument("--only", help="comma-separated sections to measure (the others keep earlier results)")
    parser.add_argument("--skip", help="comma-separated sections not to measure")
    parser.add_argument("--list", action="store_true", help="list the sections and stop")
    parser.add_argument("--quick", action="store_true", help="fewer runs and smaller counts, to try the script")
    parser.add_argument("--fresh", action="store_true", help="forget the results of earlier runs")
    parser.add_argument("--report-only", action="store_true",
                        help="measure nothing: write RESULTS.md again from the kept results (and the notes)")
    parser.add_argument("--data", help="JSON file of every section's results (default: BUILD/make_results.json)")
    parser.add_argument("--output", default=os.path.join(HERE, "RESULTS.md"), help="the report (default: %(default)s)")
    parser.add_argument("--reference-zomi", help="another zomi whose outputs must be the same byte for byte")
    parser.add_argument("--python", default="/usr/bin/python3", help="Python with numpy, scikit-image and Dask")
    parser.add_argument("--cpu", default=str(max(os.sched_getaffinity(0))),
                        help="the processor single-threaded work is pinned to (default: the last one)")
    parser.add_argument("--jobs", type=int, default=min(15, len(os.sched_getaffinity(0))),
                        help="processes of the batch and Dask sections, threads of the check (default: 15, or "
                             "the usable processors when fewer)")
    args = parser.parse_args()
    if args.list:
        for name, title, _, whole in SECTIONS:
            print("%-14s %s%s" % (name, title, " (uses --jobs processors)" if whole else ""))
        return
    quick = args.quick
    args.runs = 5 if quick else 11
    args.large_runs = 1 if quick else 5
    args.memory_runs = 1 if quick else 3
    args.repetitions = 3 if quick else 7
    args.fft_repetitions = 3 if quick else 5
    args.stage_repetitions = 1 if quick else 3
    args.python_repetitions = 3 if quick else 10
    args.memory_calls = 1000 if quick else 10000
    args.batch_repeats = 1 if quick else 5
    args.dask_runs = 1 if quick else 9  # each run about 7 s; its ratio lies near the goal, so more runs
    args.check_values = 10**7 if quick else 10**9

    names = [s[0] for s in SECTIONS]
    chosen = names
    if args.only:
        chosen = [n.strip() for n in args.only.split(",")]
    if args.skip:
        skipped = {n.strip() for n in args.skip.split(",")}
        chosen = [n for n in chosen if n not in skipped]
        unknown = skipped - set(names)
        if unknown:
            sys.exit("unknown sections: %s (known: %s)" % (", ".join(sorted(unknown)), ", ".join(names)))
    unknown = [n for n in chosen if n not in names]
    if unknown:
        sys.exit("unknown sections: %s (known: %s)" % (", ".join(unknown), ", ".join(names)))

    build = build_tree(args)
    data_path = args.data or os.path.join(build, "make_results.json")
    everything = {"sections": {}, "runs": {}}
    if os.path.exists(data_path) and not args.fresh:
        with open(data_path) as f:
            everything = json.load(f)
    data = everything["sections"]
    if args.report_only:
        if not data:
            sys.exit("no results kept in %s" % data_path)
        write_report(args.output, everything, names)
        log("wrote %s from %s" % (args.output, data_path))
        return
    ctx = Context(args, build)
    run_id = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M") + (" (quick)" if quick else "")
    info = machine(build, args.python)
    everything["runs"][run_id] = {"sections": chosen, "load_start": load_average(), "load_end": "—"}
    log("sections: %s; single-threaded work on processor %s, whole-machine sections on %d; load average %s" % (
        ", ".join(chosen), args.cpu, args.jobs, load_average()))
    total = time.perf_counter()
    with tempfile.TemporaryDirectory() as folder:
        ctx.folder = folder
        for k, (name, title, function, _) in enumerate(s for s in SECTIONS if s[0] in chosen):
            log("[%d/%d] %s: %s" % (k + 1, len(chosen), name, function.__doc__.strip().splitlines()[0]))
            before, started = load_average(), time.perf_counter()
            goals, details = function(ctx)
            seconds = time.perf_counter() - started
            data[name] = {"title": title, "goals": goals, "details": details, "seconds": seconds, "run": run_id,
                          "when": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"),
                          "load_before": before, "load_after": load_average(), "machine": info,
                          "processors": len(os.sched_getaffinity(0))}
            for g in goals:
                log("    %s: %s [%s]" % (g["goal"], g["measured"], met_text(g["met"]).strip("*")))
            log("    %s took %.0f s" % (name, seconds))
            everything["runs"][run_id]["load_end"] = load_average()
            with open(data_path, "w") as f:
                json.dump(everything, f, indent=1)
            write_report(args.output, everything, names)
    log("done in %.0f s; wrote %s (results kept in %s)" % (time.perf_counter() - total, args.output, data_path))


if __name__ == "__main__":
    main()
