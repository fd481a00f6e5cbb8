"""Python threads score at the same time: every result is the one a lone call gives, and the
interpreter lock is free while the library works, so other threads run meanwhile."""

import threading
import time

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
