#!/usr/bin/env python3
"""Scores every pair of pictures in a folder on a Dask cluster and writes one CSV row per pair.

Pairs in FOLDER: a reference NAME.raw (or NAME.npy) and its coded versions NAME-TAG.raw (or
NAME-TAG.npy), for example astronaut.raw with astronaut-q10.raw and astronaut-q30.raw. A file is
a coded version of the longest NAME for which NAME.EXT is there and is a reference itself; every
other .raw or .npy file is a reference. .raw files are headerless 8-bit grey pictures of --size pixels, row 0 first; .npy
files hold 2-D uint8 arrays. Rows come in the order of the pairs: references by name, then each
reference's coded versions by name.

By default the pairs are scored on a LocalCluster of worker processes on this machine; with
--scheduler the work goes to a running cluster (dask-scheduler and dask-worker on several hosts),
whose workers read the files at the same paths unless --send-pixels is given.
"""

import argparse
import csv
import logging
import os
import re
import sys
import time

import numpy as np

SUFFIXES = (".raw", ".npy")
FACTOR_COUNT = 5
RUNS_PER_WORKER = 2  # tasks per worker process: runs of consecutive pairs
IGNORED_MODULES = "distributed.diagnostics.computations.ignore-modules"  # Dask setting, see main()
COLUMNS = (["reference", "coded", "score"] + [f"factor{k}" for k in range(1, FACTOR_COUNT + 1)]
           + [f"weighted{k}" for k in range(1, FACTOR_COUNT + 1)] + ["out_of_range", "error"])


def picture_size(text):
    """The picture size of --size: N for N x N, or WxH; returns (height, width)."""
    width, _, height = text.lower().partition("x")
    try:
        size = (int(height or width), int(width))
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a size: {text!r} (give N or WIDTHxHEIGHT)")
    if min(size) < 1:
        raise argparse.ArgumentTypeError(f"not a size: {text!r} (sides of 1 or more)")
    return size


def find_pairs(folder):
    """The pairs (reference, coded) of file names in `folder`, in the order of the CSV."""
    names = [n for n in os.listdir(folder) if n.endswith(SUFFIXES) and os.path.isfile(os.path.join(folder, n))]
    references = set()
    reference_of = {}
    # Shorter names first, so that every reference a name could belong to is known before it.
    for name in sorted(names, key=lambda n: (len(n), n)):
        stem, suffix = os.path.splitext(name)
        cut = stem.rfind("-")
        while cut > 0 and stem[:cut] + suffix not in references:
            cut = stem.rfind("-", 0, cut)
        if cut > 0:
            reference_of[name] = stem[:cut] + suffix
        else:
            references.add(name)
    return sorted((reference, coded) for coded, reference in reference_of.items())


def read_picture(path, size):
    """The picture in `path` as a 2-D uint8 array; `size` is (height, width) for .raw files."""
    if path.endswith(".npy"):
        picture = np.load(path, mmap_mode="r", allow_pickle=False)
        if picture.dtype != np.uint8 or picture.ndim != 2:
            raise ValueError(f"{os.path.basename(path)}: holds {picture.ndim}-D {picture.dtype}, "
                             f"not a 2-D uint8 picture")
        return picture
    height, width = size
    data = np.fromfile(path, dtype=np.uint8)
    if data.size != height * width:
        raise ValueError(f"{os.path.basename(path)}: {data.size} bytes, "
                         f"not {width} x {height} = {height * width}")
    return data.reshape(height, width)


def score_row(reference, coded, block_size):
    """The CSV fields of one pair (after its names): its numbers, or its error."""
    import zomi  # on the worker
    try:
        result = zomi.score(reference, coded, block_size)
    except (ValueError, MemoryError, RuntimeError) as error:
        return {"error": str(error)}
    fields = result.as_dict()
    fields["out_of_range"] = " ".join(str(k) for k in result.out_of_range)
    fields["error"] = ""
    return fields


def score_files(folder, pair, size, block_size):
    """A task: reads one pair on the worker and scores it."""
    try:
        reference = read_picture(os.path.join(folder, pair[0]), size)
        coded = read_picture(os.path.join(folder, pair[1]), size)
    except (OSError, ValueError) as error:
        return {"error": str(error)}
    return score_row(reference, coded, block_size)


def score_run(folder, run, size, block_size):
    """A task: reads and scores a run of consecutive pairs on the worker, one row each."""
    return [score_files(folder, pair, size, block_size) for pair in run]


def runs_of(pairs, count):
    """`pairs` cut in order into `count` runs (one per pair at most) of lengths within one."""
    count = max(1, min(count, len(pairs)))
    length, longer = divmod(len(pairs), count)
    runs, start = [], 0
    for k in range(count):
        end = start + length + (1 if k < longer else 0)
        runs.append(pairs[start:end])
        start = end
    return runs


def worker_version():
    """Run on every worker before the work: the version of the module there."""
    import zomi
    return zomi.__version__


def score_pairs(client, folder, pairs, size, block_size, send_pixels):
    """The CSV rows of `pairs`, scored on the cluster of `client`, in the order of `pairs`."""
    if send_pixels:
        futures = []
        for pair in pairs:
            try:
                reference, coded = (read_picture(os.path.join(folder, name), size) for name in pair)
            except (OSError, ValueError) as error:
                futures.append({"error": str(error)})  # gather() passes it through as it is
                continue
            futures.append(client.submit(score_row, np.array(reference), np.array(coded), block_size, pure=False))
        rows = client.gather(futures)
    else:
        # Every task costs the scheduler and the workers about a millisecond, a tenth of a 256 x 256
        # score: runs of pairs pay it once a run. Two runs per worker leave room to even out a
        # slower worker. The arguments go by position: tasks with keyword arguments took about
        # 20 ms longer to start here.
        workers = sum(client.nthreads().values()) or 1
        runs = runs_of(pairs, RUNS_PER_WORKER * workers)
        count = len(runs)
        futures = client.map(score_run, [folder] * count, runs, [size] * count, [block_size] * count, pure=False)
        rows = [row for run_rows in client.gather(futures) for row in run_rows]
    return [dict(reference=pair[0], coded=pair[1], **row) for pair, row in zip(pairs, rows)]


def write_csv(path, rows):
    with open(path, "w", newline="") as output:
        writer = csv.DictWriter(output, fieldnames=COLUMNS, restval="", lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     epilog="\n\n".join(__doc__.split("\n\n")[1:]),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="folder of the pairs")
    parser.add_argument("output", help="CSV file to write, one row per pair")
    parser.add_argument("-s", "--size", type=picture_size, default=(256, 256), metavar="N|WxH",
                        help="size of the .raw pictures (default 256)")
    parser.add_argument("-b", "--block-size", type=int, default=8, metavar="N",
                        help="spacing of the coding block grid (default 8)")
    parser.add_argument("--workers", type=int, default=len(os.sched_getaffinity(0)), metavar="N",
                        help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="use the cluster of this scheduler (tcp://HOST:8786) instead of a local one")
    parser.add_argument("--send-pixels", action="store_true",
                        help="read the pictures here and send them to the workers")
    parser.add_argument("--timing", action="store_true",
                        help="print the time of the cluster's start and of the scoring on standard error")
    arguments = parser.parse_args(argv)
    if arguments.workers < 1:
        parser.error(f"--workers must be 1 or more, not {arguments.workers}")
    if not os.path.isdir(arguments.folder):
        parser.error(f"{arguments.folder} is not a folder")
    return arguments


def main(argv=None):
    arguments = parse_arguments(argv)
    pairs = find_pairs(arguments.folder)
    if not pairs:
        print(f"{arguments.folder}: no pairs (NAME.raw with NAME-TAG.raw, or .npy)", file=sys.stderr)
        return 1

    import dask
    from dask.distributed import Client, LocalCluster

    started = time.perf_counter()
    settings = {}
    if arguments.scheduler:
        cluster = None
        client = Client(arguments.scheduler)
    else:
        cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None, silence_logs=logging.ERROR)
        client = Client(cluster)
        # The client records the source code around each submission for the dashboard, and on
        # the first one reads the file of every module loaded (about 20 ms here). The local
        # cluster has no dashboard, so this script's own frames are left out of that search.
        ignored = dask.config.get(IGNORED_MODULES)
        settings[IGNORED_MODULES] = ignored + [re.escape(__name__)]
    try:
        with dask.config.set(settings):
            try:
                versions = set(client.run(worker_version).values())
            except ImportError as error:
                print(f"the workers cannot import zomi ({error}): give them PYTHONPATH=BUILD/python "
                      f"or install the module", file=sys.stderr)
                return 1
            ready = time.perf_counter()
            rows = score_pairs(client, arguments.folder, pairs, arguments.size, arguments.block_size,
                               arguments.send_pixels)
            done = time.perf_counter()
        workers = len(client.scheduler_info()["workers"])
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    write_csv(arguments.output, rows)
    failed = [row for row in rows if row["error"]]
    for row in failed:
        print(f"{row['reference']} {row['coded']}: {row['error']}", file=sys.stderr)
    if arguments.timing:
        print(f"cluster of {workers} workers (zomi {', '.join(sorted(versions))}) ready in {ready - started:.3f} s; "
              f"{len(rows)} pairs scored in {done - ready:.3f} s", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
