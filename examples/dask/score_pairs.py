#!/usr/bin/env python3
"""Scores every pair of pictures in a folder on a Dask cluster and writes one CSV row per pair.

Pairs in FOLDER: a reference NAME.raw (or NAME.npy) and its coded versions NAME-TAG.raw (or
NAME-TAG.npy), for example astronaut.raw with astronaut-q10.raw and astronaut-q30.raw. A file is
a coded version of the longest NAME for which NAME.EXT is there and is a reference itself; every
other .raw, .npy or .y4m file is a reference. .raw files are headerless 8-bit grey pictures of
--size pixels, row 0 first; .npy files hold 2-D uint8 arrays; .y4m files are 8-bit Y4M videos,
scored frame by frame on their luma (limited range, the default without an XCOLORRANGE=FULL tag,
brought to full range as zomi-compare does), a long video split into frame ranges scored on
different workers. Rows come in the order of the pairs: references by name, then each
reference's coded versions by name; a video pair has one row per frame, numbered from 1.

Every pair has its rows whatever fails: a pair that cannot be read or scored has one row with its
message (naming the file) in the error column. A task whose worker dies is tried again on another
worker up to --retries times; a run of pairs that still fails is split into single pairs, so that
only the pair that kills its workers is reported lost.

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

SUFFIXES = (".raw", ".npy", ".y4m")
FACTOR_COUNT = 5
RUNS_PER_WORKER = 2  # tasks per worker process: runs of consecutive pairs or frame ranges
IGNORED_MODULES = "distributed.diagnostics.computations.ignore-modules"  # Dask setting, see main()
ALLOWED_FAILURES = "distributed.scheduler.allowed-failures"  # Dask setting: deaths a task may see
COLUMNS = (["reference", "coded", "frame", "score"] + [f"factor{k}" for k in range(1, FACTOR_COUNT + 1)]
           + [f"weighted{k}" for k in range(1, FACTOR_COUNT + 1)] + ["out_of_range", "error"])

# Y4M: planes after Y of each 8-bit colour space, and their subsampling as powers of two.
Y4M_SPACES = {"420jpeg": (2, 1, 1), "420paldv": (2, 1, 1), "420mpeg2": (2, 1, 1), "420": (2, 1, 1),
              "422": (2, 1, 0), "411": (2, 2, 0), "444": (2, 0, 0), "444alpha": (3, 0, 0), "mono": (0, 0, 0)}
Y4M_LONGEST_LINE = 4096
# Limited-range luma (16..235) to full range: round((Y - 16) * 255 / 219), clipped.
FULL_RANGE = np.array([(min(max(y - 16, 0), 219) * 255 + 109) // 219 for y in range(256)], dtype=np.uint8)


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
        # The header first, then the pixels read (not mapped: a file cut short while it is read
        # is then an error, not a crash of the worker).
        name = os.path.basename(path)
        with open(path, "rb") as file:
            try:
                version = np.lib.format.read_magic(file)
                read_header = {(1, 0): np.lib.format.read_array_header_1_0,
                               (2, 0): np.lib.format.read_array_header_2_0}.get(version)
                if read_header is None:
                    raise ValueError(f"format version {version[0]}.{version[1]}")
                shape, fortran, dtype = read_header(file)
            except ValueError as error:
                raise ValueError(f"{name}: not a valid .npy file ({error})")
            if dtype != np.uint8 or len(shape) != 2:
                raise ValueError(f"{name}: holds {len(shape)}-D {dtype}, not a 2-D uint8 picture")
            count = shape[0] * shape[1]
            if os.fstat(file.fileno()).st_size - file.tell() != count:
                raise ValueError(f"{name}: its pixels are not the {count} bytes its header declares")
            data = np.fromfile(file, dtype=np.uint8, count=count)
        if data.size != count:
            raise ValueError(f"{name}: cut short while it was read")
        return data.reshape(shape[::-1]).T if fortran else data.reshape(shape)
    height, width = size
    # The length first, so that a file of the wrong size is never read into memory.
    length = os.path.getsize(path)
    if length != height * width:
        raise ValueError(f"{os.path.basename(path)}: {length} bytes, not {width} x {height} = {height * width}")
    data = np.fromfile(path, dtype=np.uint8)
    if data.size != height * width:
        raise ValueError(f"{os.path.basename(path)}: {data.size} bytes, "
                         f"not {width} x {height} = {height * width}")
    return data.reshape(height, width)


class Y4mLayout:
    """What a Y4M header declares: sides, bytes per frame, the range, where frame 1 starts."""

    def __init__(self, name, header, start):
        fields = header.split(" ")
        if fields[0] != "YUV4MPEG2":
            raise ValueError(f"{name}: not a Y4M file")
        if header.endswith("\r"):
            raise ValueError(f"{name}: its Y4M header line ends in CR LF; Y4M lines end in LF alone")
        self.width = self.height = None
        space, self.limited = "420jpeg", True
        for field in fields[1:]:
            if field[:1] == "W" and field[1:].isdigit():
                self.width = int(field[1:])
            elif field[:1] == "H" and field[1:].isdigit():
                self.height = int(field[1:])
            elif field[:1] == "C":
                space = field[1:]
            elif field.startswith("XCOLORRANGE="):
                if field[12:] not in ("FULL", "LIMITED"):
                    raise ValueError(f"{name}: the colour range {field}; FULL and LIMITED are read")
                self.limited = field[12:] == "LIMITED"
        if not self.width or not self.height:
            raise ValueError(f"{name}: a Y4M header without a valid width and height")
        if space not in Y4M_SPACES:
            raise ValueError(f"{name}: the colour space C{space}; 8-bit mono, 411, 420, 422, 444 and 444alpha are read")
        planes, x_shift, y_shift = Y4M_SPACES[space]
        chroma = ((self.width + (1 << x_shift) - 1) >> x_shift) * ((self.height + (1 << y_shift) - 1) >> y_shift)
        self.luma_bytes = self.width * self.height
        self.frame_bytes = self.luma_bytes + planes * chroma
        self.start = start


def read_line(file, name):
    """The line at the file's position, without its end; None at the end of the file."""
    line = file.readline(Y4M_LONGEST_LINE + 1)
    if not line:
        return None
    if not line.endswith(b"\n"):
        raise ValueError(f"{name}: a Y4M line without an end within {Y4M_LONGEST_LINE} bytes")
    return line[:-1].decode("latin-1")


def y4m_frames(path, first=0, end=None):
    """The layout of the Y4M at `path` and the offsets of the luma of frames first..end-1 (all
    when end is None), every frame header up to `end` and every frame's length checked."""
    name = os.path.basename(path)
    size = os.path.getsize(path)
    with open(path, "rb") as file:
        header = read_line(file, name)
        if header is None:
            raise ValueError(f"{name}: is empty")
        layout = Y4mLayout(name, header, file.tell())
        offsets, number = [], 0
        while end is None or number < end:
            line = read_line(file, name)
            if line is None:
                break
            number += 1
            if not (line == "FRAME" or line.startswith("FRAME ")):
                raise ValueError(f"{name}: frame {number} does not start with a FRAME header")
            data = file.tell()
            if size - data < layout.frame_bytes:
                raise ValueError(f"{name}: frame {number} is cut short ({size - data} of {layout.frame_bytes} bytes)")
            if number > first:
                offsets.append(data)
            file.seek(data + layout.frame_bytes)
        if number == 0:
            raise ValueError(f"{name}: holds no frames")
    return layout, offsets


def read_frames(path, first, end):
    """Frames first..end-1 (from 0) of the Y4M at `path`, full-range luma, 2-D uint8 each."""
    layout, offsets = y4m_frames(path, first, end)
    frames = []
    with open(path, "rb") as file:
        for offset in offsets:
            file.seek(offset)
            luma = np.frombuffer(file.read(layout.luma_bytes), dtype=np.uint8)
            if luma.size != layout.luma_bytes:
                raise ValueError(f"{os.path.basename(path)}: cut short while it was read")
            if layout.limited:
                luma = FULL_RANGE[luma]
            frames.append(luma.reshape(layout.height, layout.width))
    return frames


def score_row(reference, coded, block_size, pair=None):
    """The CSV fields of one pair or frame (after its names): its numbers, or its error."""
    import zomi  # on the worker
    try:
        result = zomi.score(reference, coded, block_size)
    except (ValueError, MemoryError, RuntimeError) as error:
        return {"error": f"{pair[1]} against {pair[0]}: {error or type(error).__name__}" if pair else str(error)}
    fields = result.as_dict()
    fields["out_of_range"] = " ".join(str(k) for k in result.out_of_range)
    fields["error"] = ""
    return fields


def read_error(error, path):
    """The message of a failed read, naming the file."""
    name = os.path.basename(path)
    if isinstance(error, MemoryError):
        return f"{name}: not enough memory to read it"
    text = str(error)
    return text if name in text else f"{name}: {text}"


def score_files(folder, pair, size, block_size):
    """Reads one pair of pictures on the worker and scores it: its row."""
    rows = []
    for name in pair:
        try:
            rows.append(read_picture(os.path.join(folder, name), size))
        except (OSError, ValueError, MemoryError) as error:
            return {"error": read_error(error, name)}
    return score_row(rows[0], rows[1], block_size, pair)


def score_frames(folder, pair, first, end, block_size):
    """Reads frames first..end-1 of a video pair on the worker and scores them: their rows."""
    sides = []
    for name in pair:
        try:
            sides.append(read_frames(os.path.join(folder, name), first, end))
        except (OSError, ValueError, MemoryError) as error:
            return [{"error": read_error(error, name)}]
    rows = []
    for number, (reference, coded) in enumerate(zip(*sides), first + 1):
        row = score_row(reference, coded, block_size, pair)
        if row["error"]:
            return [row]
        rows.append(dict(row, frame=number))
    return rows


def score_item(folder, item, size, block_size):
    """The rows of one item of work: a pair of pictures (one row) or a video pair's frame range."""
    pair, frames = item
    try:
        if frames is None:
            return [score_files(folder, pair, size, block_size)]
        return score_frames(folder, pair, frames[0], frames[1], block_size)
    except Exception as error:  # anything else still gives the pair its row, naming it
        return [{"error": f"{pair[1]} against {pair[0]}: {type(error).__name__}: {error}"}]


def score_run(folder, run, size, block_size):
    """A task: reads and scores a run of consecutive items on the worker, their rows each."""
    return [score_item(folder, item, size, block_size) for item in run]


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


def is_video(pair):
    return pair[0].endswith(".y4m") or pair[1].endswith(".y4m")


def work_items(folder, pairs, ranges_per_video):
    """The items of work, in the order of the rows: (pair, None) for a pair of pictures, (pair,
    (first, end)) for each frame range of a video pair; and the messages of the pairs that fail
    before any work (frame counts that differ, files that cannot be read)."""
    items, failed = [], {}
    for pair in pairs:
        if not is_video(pair):
            items.append((pair, None))
            continue
        counts = []
        for name in pair:
            try:
                counts.append(len(y4m_frames(os.path.join(folder, name))[1]) if name.endswith(".y4m") else 1)
            except (OSError, ValueError, MemoryError) as error:
                failed[pair] = read_error(error, name)
                break
        if pair in failed:
            continue
        if counts[0] != counts[1]:
            failed[pair] = f"{pair[0]} has {counts[0]} frames but {pair[1]} has {counts[1]}"
            continue
        if not (pair[0].endswith(".y4m") and pair[1].endswith(".y4m")):
            failed[pair] = f"{pair[1]} against {pair[0]}: a Y4M video is scored against a Y4M video"
            continue
        pieces = max(1, min(ranges_per_video, counts[0]))
        length, longer = divmod(counts[0], pieces)
        start = 0
        for k in range(pieces):
            end = start + length + (1 if k < longer else 0)
            items.append((pair, (start, end)))
            start = end
    return items, failed


class LostTask(Exception):
    """A task the cluster gave up: every worker that ran it died."""


def task_states(keys, dask_scheduler=None):
    """Run on the scheduler: the state of each task ("memory", "erred", ...) and its error."""
    tasks = dask_scheduler.tasks
    return {key: (tasks[key].state, tasks[key].exception_text) if key in tasks else ("forgotten", "") for key in keys}


def settle(client, futures, retries):
    """Each future's result, or the exception its task failed with. The scheduler's own state of
    the tasks is watched too: this distribution's client can miss the failure of a task whose
    workers all died (its KilledWorker report fails to unpack), whose future then never ends."""
    from dask.distributed import wait
    lost = {}  # key: the scheduler's error text
    while True:
        undone = [future for future in futures if not future.done() and future.key not in lost]
        if not undone:
            break
        try:
            wait(undone, timeout=0.5)
            continue
        except Exception:  # the time is up: ask the scheduler
            pass
        states = client.run_on_scheduler(task_states, [future.key for future in undone])
        for key, (state, text) in states.items():
            if state in ("erred", "forgotten"):
                lost[key] = text
    outcomes = []
    for future in futures:
        if future.key in lost:
            text = lost[future.key]
            outcomes.append(LostTask(f"its worker died on each of {retries + 1} tries"
                                     if not text or "KilledWorker" in text else text))
            continue
        try:
            outcomes.append(future.result())
        except Exception as error:  # KilledWorker, or a fault of the cluster itself
            outcomes.append(error)
    return outcomes


def run_tasks(client, folder, runs, size, block_size, retries):
    """The rows of each run of items ([rows of each item]), a run whose task failed (its worker
    killed more than `retries` times) given as the exception instead."""
    count = len(runs)
    # The arguments go by position: tasks with keyword arguments took about 20 ms longer to start.
    futures = client.map(score_run, [folder] * count, runs, [size] * count, [block_size] * count, pure=False,
                         retries=retries)
    return settle(client, futures, retries)


def lost_row(item, error):
    pair = item[0]
    what = f"frames {item[1][0] + 1} to {item[1][1]} of " if item[1] else ""
    return {"error": f"{what}{pair[1]} against {pair[0]}: the task was lost ({type(error).__name__}: {error})"
                     if not isinstance(error, LostTask) else f"{what}{pair[1]} against {pair[0]}: the task was lost: {error}"}


def score_items_here_read(client, folder, items, size, block_size, retries):
    """--send-pixels: the rows of each item, read here and each picture or frame pair scored on
    the cluster as a task of its own."""
    submitted = []
    for pair, frames in items:
        sides = []
        for name in pair:
            try:
                path = os.path.join(folder, name)
                sides.append([np.array(read_picture(path, size))] if frames is None
                             else read_frames(path, frames[0], frames[1]))
            except (OSError, ValueError, MemoryError) as error:
                submitted.append([{"error": read_error(error, name)}])
                break
        if len(sides) < 2:
            continue
        numbers = range(frames[0] + 1, frames[1] + 1) if frames else [None]
        submitted.append([(number, client.submit(score_row, reference, coded, block_size, pair, pure=False,
                                                 retries=retries))
                          for number, reference, coded in zip(numbers, *sides)])
    futures = [future for entry in submitted if not isinstance(entry[0], dict) for _, future in entry]
    settled = dict(zip((future.key for future in futures), settle(client, futures, retries)))
    outcomes = []
    for item, entry in zip(items, submitted):
        if isinstance(entry[0], dict):
            outcomes.append(entry)
            continue
        rows = []
        for number, future in entry:
            row = settled[future.key]
            if isinstance(row, Exception):
                rows = [lost_row(item, row)]
                break
            if row["error"]:
                rows = [row]
                break
            rows.append(row if number is None else dict(row, frame=number))
        outcomes.append(rows)
    return outcomes


def score_pairs(client, folder, pairs, size, block_size, send_pixels, retries=2):
    """The CSV rows of `pairs`, scored on the cluster of `client`, in the order of `pairs`: every
    frame of a video pair, one row for a pair of pictures, one row with the message for a pair
    that failed."""
    workers = sum(client.nthreads().values()) or 1
    items, failed = work_items(folder, pairs, RUNS_PER_WORKER * workers)
    if send_pixels:
        item_rows = score_items_here_read(client, folder, items, size, block_size, retries)
    else:
        # Every task costs the scheduler and the workers about a millisecond, a tenth of a 256 x 256
        # score: runs of items pay it once a run. Two runs per worker leave room to even out a
        # slower worker.
        runs = runs_of(items, RUNS_PER_WORKER * workers)
        item_rows = []
        for run, outcome in zip(runs, run_tasks(client, folder, runs, size, block_size, retries)):
            if not isinstance(outcome, Exception):
                item_rows.extend(outcome)
                continue
            # A run whose worker kept dying: each of its items as a task of its own, then each that
            # failed again alone on the cluster (a dying worker takes the tasks queued on it down
            # with it), so that only an item that kills its workers itself is lost.
            singles = run_tasks(client, folder, [[item] for item in run], size, block_size, retries)
            for item, single in zip(run, singles):
                if isinstance(single, Exception):
                    single = run_tasks(client, folder, [[item]], size, block_size, retries)[0]
                item_rows.append(single[0] if not isinstance(single, Exception) else [lost_row(item, single)])
    # The rows of each pair in order; a pair with a failed item has that item's message alone.
    by_pair = {}
    for (pair, _), rows in zip(items, item_rows):
        kept = by_pair.setdefault(pair, [])
        if kept and kept[0]["error"]:
            continue
        if rows and rows[0]["error"]:
            by_pair[pair] = rows[:1]
        else:
            kept.extend(rows)
    table = []
    for pair in pairs:
        rows = [{"error": failed[pair]}] if pair in failed else by_pair.get(pair, [])
        table.extend(dict(row, reference=pair[0], coded=pair[1]) for row in rows)
    return table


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
    parser.add_argument("--retries", type=int, default=2, metavar="N",
                        help="times a task whose worker died is tried again (default 2)")
    parser.add_argument("--timing", action="store_true",
                        help="print the time of the cluster's start and of the scoring on standard error")
    arguments = parser.parse_args(argv)
    if arguments.workers < 1:
        parser.error(f"--workers must be 1 or more, not {arguments.workers}")
    if arguments.retries < 0:
        parser.error(f"--retries must be 0 or more, not {arguments.retries}")
    if not os.path.isdir(arguments.folder):
        parser.error(f"{arguments.folder} is not a folder")
    return arguments


def main(argv=None):
    arguments = parse_arguments(argv)
    pairs = find_pairs(arguments.folder)
    if not pairs:
        print(f"{arguments.folder}: no pairs (NAME.raw with NAME-TAG.raw, or .npy, or .y4m)", file=sys.stderr)
        return 1

    import dask
    from dask.distributed import Client, LocalCluster

    started = time.perf_counter()
    settings = {}
    if arguments.scheduler:
        cluster = None
        client = Client(arguments.scheduler)
    else:
        # A task whose worker dies is tried again up to --retries times (the scheduler's setting,
        # which a running cluster's scheduler keeps as it was started).
        dask.config.set({ALLOWED_FAILURES: arguments.retries})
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
                               arguments.send_pixels, arguments.retries)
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
              f"{len(pairs)} pairs ({len(rows)} rows) scored in {done - ready:.3f} s", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
