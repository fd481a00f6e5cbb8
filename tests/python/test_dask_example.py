"""examples/dask/score_pairs.py on a small folder: a two-worker LocalCluster of its own, and a
running cluster given by its scheduler's address. Rows come in the order of the pairs, each with
the numbers of a direct call, and a bad pair is reported in its row without stopping the rest."""

import csv
import logging
import os
import subprocess
import sys

import numpy as np
import pytest

import zomi
from conftest import BUILD_DIR, PROGRAM, SAMPLE_DIR, SOURCE_DIR, noise, run_program

EXAMPLE = os.path.join(SOURCE_DIR, "examples", "dask", "score_pairs.py")
HEIGHT, WIDTH = 24, 40


@pytest.fixture
def folder(tmp_path, rng):
    """Two raw references with coded versions (one of the wrong length), an .npy pair, coded
    names with dashes of their own, and files that are not pictures."""
    pictures = {}
    for name in ("street", "tree"):
        pictures[name] = noise(rng, (HEIGHT, WIDTH))
        pictures[name].tofile(tmp_path / f"{name}.raw")
    # street-q50-b is a coded version of street: street-q50 is one itself, not a reference.
    for name, tag, step in (("street", "q50", 16), ("street", "q10", 64), ("street", "q50-b", 8),
                            ("tree", "q90", 4), ("tree", "x-2", 32)):
        coded = (pictures[name] // step * step).astype(np.uint8)
        pictures[f"{name}-{tag}"] = coded
        coded.tofile(tmp_path / f"{name}-{tag}.raw")
    (tmp_path / "tree-cut.raw").write_bytes(bytes(100))
    pictures["leaf"] = noise(rng, (16, 24))
    pictures["leaf-blur"] = pictures["leaf"] // 2
    np.save(tmp_path / "leaf.npy", pictures["leaf"])
    np.save(tmp_path / "leaf-blur.npy", pictures["leaf-blur"])
    (tmp_path / "notes.txt").write_text("not a picture")
    (tmp_path / "lonely.raw").write_bytes(bytes(HEIGHT * WIDTH))  # a reference with no coded version
    return tmp_path, pictures


# The rows expected, in order: references by name, then their coded versions by name.
PAIRS = [("leaf.npy", "leaf-blur.npy"), ("street.raw", "street-q10.raw"), ("street.raw", "street-q50-b.raw"),
         ("street.raw", "street-q50.raw"),
         ("tree.raw", "tree-cut.raw"), ("tree.raw", "tree-q90.raw"), ("tree.raw", "tree-x-2.raw")]
CUT_ERROR = f"tree-cut.raw: 100 bytes, not {WIDTH} x {HEIGHT} = {WIDTH * HEIGHT}"


def run_example(arguments):
    return subprocess.run([sys.executable, EXAMPLE] + arguments, capture_output=True, text=True, timeout=240)


def check_rows(output, pictures):
    with open(output, newline="") as table:
        rows = list(csv.DictReader(table))
    assert [(row["reference"], row["coded"]) for row in rows] == PAIRS
    for row in rows:
        if row["coded"] == "tree-cut.raw":
            assert row["error"] == CUT_ERROR and row["score"] == ""
            continue
        reference, coded = (pictures[name.rsplit(".", 1)[0]] for name in (row["reference"], row["coded"]))
        expected = zomi.score(reference, coded, block_size=4)
        assert row["error"] == ""
        assert float(row["score"]) == expected.score
        assert tuple(float(row[f"factor{k}"]) for k in range(1, 6)) == expected.factors
        assert tuple(float(row[f"weighted{k}"]) for k in range(1, 6)) == expected.weighted
        assert row["out_of_range"] == " ".join(map(str, expected.out_of_range))


def test_local_cluster_of_two_workers(folder, tmp_path):
    path, pictures = folder
    output = tmp_path / "scores.csv"
    run = run_example([str(path), str(output), "--size", f"{WIDTH}x{HEIGHT}", "--block-size", "4",
                       "--workers", "2", "--timing"])
    assert run.returncode == 1, run.stderr  # one pair failed
    check_rows(output, pictures)
    assert f"tree.raw tree-cut.raw: {CUT_ERROR}\n" in run.stderr
    assert "cluster of 2 workers" in run.stderr


def test_the_sample_folder_gives_the_programs_scores(tmp_path):
    output = tmp_path / "scores.csv"
    run = run_example([SAMPLE_DIR, str(output), "--workers", "2"])
    assert run.returncode == 0, run.stderr
    with open(output, newline="") as table:
        rows = list(csv.DictReader(table))
    assert [(row["reference"], row["coded"]) for row in rows] == [
        ("astronaut.raw", "astronaut-q10.raw"), ("astronaut.raw", "astronaut-q30.raw"),
        ("astronaut.raw", "astronaut-q75.raw"), ("camera.raw", "camera-q20.raw")]
    for row in rows:
        printed = run_program([PROGRAM, os.path.join(SAMPLE_DIR, row["reference"]), os.path.join(SAMPLE_DIR, row["coded"])])
        assert printed.stdout == f"ZOMI = {float(row['score']):11.8f}\n"


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # raised inside the distribution's tornado
def test_running_cluster_by_its_scheduler_address(folder, tmp_path):
    from dask.distributed import LocalCluster
    path, pictures = folder
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=logging.ERROR) as cluster:
        for extra in ([], ["--send-pixels"]):
            output = tmp_path / f"scores{len(extra)}.csv"
            run = run_example([str(path), str(output), "--size", f"{WIDTH}x{HEIGHT}", "--block-size", "4",
                               "--scheduler", cluster.scheduler_address] + extra)
            assert run.returncode == 1, run.stderr
            check_rows(output, pictures)


def test_usage_errors(tmp_path):
    for arguments, message in (([str(tmp_path / "missing"), "out.csv"], "is not a folder"),
                               ([str(tmp_path), "out.csv", "--size", "0"], "not a size"),
                               ([str(tmp_path), "out.csv", "--workers", "0"], "--workers must be 1 or more")):
        run = run_example(arguments)
        assert run.returncode == 2 and message in run.stderr, run.stderr
    run = run_example([str(tmp_path), str(tmp_path / "out.csv")])
    assert run.returncode == 1 and "no pairs" in run.stderr
    assert not (tmp_path / "out.csv").exists()


# ---- Videos split into frame ranges, and pairs that fail among good ones.

COMPARE = os.path.join(BUILD_DIR, "bin", "zomi-compare")
VIDEO_SIDE = (20, 36)  # height, width
VIDEO_FRAMES = 9


def y4m_bytes(frames, tag=""):
    """A Y4M file as the format documents it: header line, then FRAME lines with Y, Cb, Cr."""
    height, width = frames[0].shape
    chroma = bytes([128]) * (((width + 1) // 2) * ((height + 1) // 2) * 2)
    header = f"YUV4MPEG2 W{width} H{height} F25:1 C420jpeg{tag}\n".encode()
    return header + b"".join(b"FRAME\n" + frame.tobytes() + chroma for frame in frames)


def compare_rows(folder, reference, coded):
    """zomi-compare's CSV rows of a pair, by frame number."""
    run = run_program([COMPARE, "--csv", os.path.join(folder, reference), os.path.join(folder, coded)])
    assert run.returncode == 0, run.stderr
    return {row["frame"]: row for row in csv.DictReader(run.stdout.splitlines())}


@pytest.fixture
def video_folder(tmp_path, rng):
    """A limited-range video pair (no range tag), a full-range one, and a pair of pictures."""
    for name, tag in (("clip", ""), ("full", " XCOLORRANGE=FULL")):
        reference = [noise(rng, VIDEO_SIDE) for _ in range(VIDEO_FRAMES)]
        coded = [(frame // (4 + 4 * (f % 3)) * (4 + 4 * (f % 3))).astype(np.uint8) for f, frame in enumerate(reference)]
        (tmp_path / f"{name}.y4m").write_bytes(y4m_bytes(reference, tag))
        (tmp_path / f"{name}-x264.y4m").write_bytes(y4m_bytes(coded, tag))
    still = noise(rng, (HEIGHT, WIDTH))
    still.tofile(tmp_path / "still.raw")
    (still // 8 * 8).astype(np.uint8).tofile(tmp_path / "still-q.raw")
    return tmp_path


def test_video_pairs_split_into_frame_ranges_give_zomi_compares_rows(video_folder, tmp_path):
    output = tmp_path / "scores.csv"
    for extra in ([], ["--send-pixels"]):
        run = run_example([str(video_folder), str(output), "--size", f"{WIDTH}x{HEIGHT}", "--workers", "2"] + extra)
        assert run.returncode == 0, run.stderr
        with open(output, newline="") as table:
            rows = list(csv.DictReader(table))
        # Two workers: each video is cut into four frame ranges, scored wherever they land.
        expected = [("clip.y4m", "clip-x264.y4m", str(f)) for f in range(1, VIDEO_FRAMES + 1)]
        expected += [("full.y4m", "full-x264.y4m", str(f)) for f in range(1, VIDEO_FRAMES + 1)]
        expected += [("still.raw", "still-q.raw", "")]
        assert [(row["reference"], row["coded"], row["frame"]) for row in rows] == expected
        for name in ("clip", "full"):
            program = compare_rows(video_folder, f"{name}.y4m", f"{name}-x264.y4m")
            for row in rows:
                if row["reference"] != f"{name}.y4m":
                    continue
                theirs = program[row["frame"]]
                for column in ["score"] + [f"factor{k}" for k in range(1, 6)] + [f"weighted{k}" for k in range(1, 6)]:
                    assert float(row[column]) == float(theirs[column]), (name, row["frame"], column)


# Loaded into every worker of the cluster (Dask's worker preload): a worker that reads a file
# whose name holds "killer" dies on the spot, as one killed by the system would.
# (A worker may load it more than once: numpy's own function is kept once.)
KILLING_PRELOAD = """
import os
import numpy

if not hasattr(numpy, "unkilled_fromfile"):
    numpy.unkilled_fromfile = numpy.fromfile

def fromfile(path, *args, **kwargs):
    if "killer" in os.fspath(path):
        os._exit(9)
    return numpy.unkilled_fromfile(path, *args, **kwargs)

numpy.fromfile = fromfile
"""


def test_a_bad_pair_among_good_ones_keeps_every_good_row(video_folder, tmp_path):
    # An oversized coded picture (sparse: 4 GiB that take no disk) and a picture that kills every
    # worker reading it, among good pairs.
    with open(video_folder / "still-huge.raw", "wb") as huge:
        huge.truncate(1 << 32)
    (video_folder / "still-killer.raw").write_bytes((video_folder / "still-q.raw").read_bytes())
    (video_folder / "clip-cut.y4m").write_bytes((video_folder / "clip-x264.y4m").read_bytes()[:-10])
    preload = tmp_path / "killing_preload.py"
    preload.write_text(KILLING_PRELOAD)
    output = tmp_path / "scores.csv"
    env = dict(os.environ, DASK_DISTRIBUTED__WORKER__PRELOAD=repr([str(preload)]))
    run = subprocess.run([sys.executable, EXAMPLE, str(video_folder), str(output), "--size", f"{WIDTH}x{HEIGHT}",
                          "--workers", "2", "--retries", "1"], capture_output=True, text=True, timeout=240, env=env)
    assert run.returncode == 1, run.stderr
    with open(output, newline="") as table:
        rows = list(csv.DictReader(table))
    by_pair = {}
    for row in rows:
        by_pair.setdefault((row["reference"], row["coded"]), []).append(row)
    # Every pair has its rows; the good ones their numbers, the bad ones one row naming the file.
    assert len(by_pair[("clip.y4m", "clip-x264.y4m")]) == VIDEO_FRAMES
    assert len(by_pair[("full.y4m", "full-x264.y4m")]) == VIDEO_FRAMES
    assert all(row["error"] == "" and row["score"] for pair in (("clip.y4m", "clip-x264.y4m"), ("still.raw", "still-q.raw"))
               for row in by_pair[pair])
    errors = {pair[1]: rows_[0]["error"] for pair, rows_ in by_pair.items() if rows_[0]["error"]}
    assert set(errors) == {"still-huge.raw", "still-killer.raw", "clip-cut.y4m"}, errors
    assert errors["still-huge.raw"] == f"still-huge.raw: {1 << 32} bytes, not {WIDTH} x {HEIGHT} = {WIDTH * HEIGHT}"
    assert errors["clip-cut.y4m"].startswith(f"clip-cut.y4m: frame {VIDEO_FRAMES} is cut short")
    assert errors["still-killer.raw"].startswith("still-killer.raw against still.raw: the task was lost"), errors
    for coded, error in errors.items():
        assert f"{coded}: " in run.stderr or f"{coded} against" in run.stderr
