"""Python threads score at the same time: every result is the one a lone call gives, and the
interpreter lock is free while the library works, so other threads run meanwhile. Engines of any
thread count give the same numbers; Ctrl-C ends a long call."""

import os
import subprocess
import sys
import threading
import time

import pytest

import numpy as np

import zomi
from conftest import SANITIZED, noise, read_sample


def test_two_threads_scoring_at_once_get_the_lone_results(rng):
    pairs = [(read_sample("astronaut.raw"), read_sample(name)) for name in ("astronaut-q10.raw", "astronaut-q75.raw")]
    pairs += [(reference, (reference // 4 * 4).astype(np.uint8)) for reference in (noise(rng, (48, 80)),)]
    alone = [zomi.score(*pair).as_dict() for pair in pairs]
    alone_maps = [zomi.maps(*pair) for pair in pairs]
    rounds = 2 if SANITIZED else 6
    failures = []
    start = threading.Barrier(2)

    def work(order):
        start.wait()
        for _ in range(rounds):
            for index in order:
                if zomi.score(*pairs[index]).as_dict() != alone[index]:
                    failures.append(("score", index))
                maps = zomi.maps(*pairs[index])
                if not all(np.array_equal(a, b) for a, b in zip(maps, alone_maps[index])):
                    failures.append(("maps", index))

    threads = [threading.Thread(target=work, args=(order,)) for order in ([0, 1, 2], [2, 1, 0])]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_other_threads_run_while_a_score_is_computed(rng):
    # A pair large enough that one call lasts far longer than the interpreter's switch interval.
    side = 512 if SANITIZED else 1024
    reference = noise(rng, (side, side))
    coded = reference // 2
    call = {}

    def score():
        call["start"] = time.perf_counter()
        zomi.score(reference, coded)
        call["end"] = time.perf_counter()

    worker = threading.Thread(target=score)
    beats = []
    worker.start()
    while worker.is_alive():
        beats.append(time.perf_counter())
    worker.join()
    duration = call["end"] - call["start"]
    assert duration > 0.05
    # The middle half of the call lies far from its entry and exit, where the thread holds the
    # interpreter lock; this thread ran there only if the call had released it.
    middle = [t for t in beats if call["start"] + duration / 4 <= t <= call["end"] - duration / 4]
    assert len(middle) > 100


def test_engines_of_every_thread_count_give_the_module_functions_numbers(rng):
    pairs = [(read_sample("astronaut.raw"), read_sample("astronaut-q30.raw"), 8)]
    reference = noise(rng, (131, 127))
    pairs.append((reference, (reference // 8 * 8).astype(np.uint8), 5))
    for reference, coded, block_size in pairs:
        alone = zomi.score(reference, coded, block_size).as_dict()
        alone_maps = zomi.maps(reference, coded, block_size)
        together, together_maps = zomi.score_maps(reference, coded, block_size)
        assert together.as_dict() == alone
        assert all(np.array_equal(a, b) for a, b in zip(together_maps, alone_maps))
        for threads in (1, 2, 3, 7, 15):
            with zomi.Engine(threads=threads) as engine:
                assert engine.threads == threads
                assert engine.score(reference, coded, block_size).as_dict() == alone
                result, maps = engine.score_maps(reference, coded, block_size)
                assert result.as_dict() == alone
                assert all(np.array_equal(a, b) for a, b in zip(maps, alone_maps))
                # The reference kept by the engine, against the coded picture and itself.
                engine.set_reference(reference)
                assert engine.score(None, coded, block_size).as_dict() == alone
                assert all(np.array_equal(a, b) for a, b in zip(engine.maps(None, coded, block_size), alone_maps))
                assert engine.score(None, reference).score == 5.797


def test_a_closed_engine_and_bad_thread_counts_raise():
    engine = zomi.Engine(1)
    engine.close()
    with pytest.raises(RuntimeError, match="closed"):
        engine.score(read_sample("astronaut.raw"), read_sample("astronaut.raw"))
    for threads in (-1, 1025):
        with pytest.raises(ValueError, match="threads"):
            zomi.Engine(threads)
    with pytest.raises(RuntimeError, match="no reference"):
        zomi.Engine(1).score(None, read_sample("astronaut.raw"))


INTERRUPTED_CALL = r"""
import os, signal, sys, threading, time
import numpy as np
import zomi

side = int(sys.argv[1])
rng = np.random.default_rng(1)
reference = rng.integers(0, 256, (side, side), dtype=np.uint8)
coded = (reference // 2).astype(np.uint8)
threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
start = time.perf_counter()
try:
    zomi.score(reference, coded)
    print("completed")
except KeyboardInterrupt:
    print("interrupted %.3f" % (time.perf_counter() - start))
"""


def test_ctrl_c_ends_a_long_call_from_the_main_thread():
    # One call at this size takes seconds on one thread; the interrupt arrives after 0.3 s.
    side = 2048 if SANITIZED else 4096
    run = subprocess.run([sys.executable, "-c", INTERRUPTED_CALL, str(side)], capture_output=True, text=True,
                         env=dict(os.environ), timeout=120)
    assert run.returncode == 0, run.stderr
    words = run.stdout.split()
    assert words[0] == "interrupted", run.stdout
    # Well before the call could have ended by itself (several seconds).
    assert float(words[1]) < 1.5
