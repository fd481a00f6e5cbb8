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
from conftest import PROGRAM, SAMPLE_DIR, SOURCE_DIR, noise, run_program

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
