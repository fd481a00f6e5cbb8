"""Many calls leave the process as they found it: resident memory flat after the first hundred
calls, no Python objects piling up, no references kept to the arguments."""

import gc
import os
import sys
import tracemalloc

import numpy as np
import pytest

import zomi
from conftest import SANITIZED, noise

CALLS = 10_000
WARM_UP = 100
ALLOWED_GROWTH = 1 << 20  # bytes
KEPT_CALLS = 2000  # calls of each kind between the two snapshots of Python's own memory


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_ten_thousand_calls_leave_resident_memory_flat(rng):
    reference = noise(rng, (24, 40))
    coded = reference // 3
    wide_reference, wide_coded = noise(rng, (20, 64)), noise(rng, (20, 64))
    bad = reference.astype(np.int16)

    # Every path of a call in turn: a score, maps, a copied view and a refused argument.
    def call(number):
        kind = number % 4
        if kind == 0:
            zomi.score(reference, coded)
        elif kind == 1:
            zomi.maps(reference, coded)
        elif kind == 2:
            zomi.score(wide_reference[:, ::2], wide_coded[:, ::2])
        else:
            with pytest.raises(ValueError):
                zomi.score(bad, coded)

    for number in range(WARM_UP):
        call(number)
    gc.collect()
    settled = resident_bytes()
    for number in range(WARM_UP, CALLS):
        call(number)
    gc.collect()
    assert resident_bytes() - settled <= ALLOWED_GROWTH


def test_no_objects_or_references_are_kept(rng):
    reference = noise(rng, (16, 16))
    coded = reference // 2
    counts = sys.getrefcount(reference), sys.getrefcount(coded)
    block_of_maps = zomi.maps(reference, coded)[0].base  # the one block behind the five maps
    block_count = sys.getrefcount(block_of_maps)
    for _ in range(50):
        zomi.score(reference, coded)
        zomi.maps(reference, coded)
    counts_after = sys.getrefcount(reference), sys.getrefcount(coded), sys.getrefcount(block_of_maps)
    assert counts_after == counts + (block_count,)

    tracemalloc.start()
    try:
        for _ in range(200):
            zomi.score(reference, coded).as_dict()
            zomi.maps(reference, coded)
        gc.collect()
        before = tracemalloc.take_snapshot()
        for _ in range(KEPT_CALLS):
            zomi.score(reference, coded).as_dict()
            zomi.maps(reference, coded)
        gc.collect()
        after = tracemalloc.take_snapshot()
    finally:
        tracemalloc.stop()
    grown = sum(stat.size_diff for stat in after.compare_to(before, "filename"))
    # The interpreter's caches move by a few kB whatever the number of calls; the smallest object
    # kept per call (a float, 24 bytes) would add 48 kB.
    assert grown < 16 * 1024
