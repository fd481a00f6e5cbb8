"""Views of arrays score like their packed copies; the library reads them in place where their
columns are adjacent bytes, and only other views are copied."""

import tracemalloc

import numpy as np
import pytest

import zomi
from conftest import noise

HEIGHT, WIDTH = 64, 96  # not square: rows and columns must not be mixed up


def unaligned(picture):
    """The picture in a buffer that starts one byte into an allocation."""
    buffer = np.empty(picture.size + 1, np.uint8)
    view = buffer[1:].reshape(picture.shape)
    view[...] = picture
    return view


def read_only(picture):
    view = picture.view()
    view.flags.writeable = False
    return view


def memory_mapped(picture, folder):
    path = folder / f"picture{id(picture)}.raw"
    picture.tofile(path)
    return np.memmap(path, dtype=np.uint8, mode="r", shape=picture.shape)


VIEWS = [
    ("packed", lambda p, _: p),
    ("rows 5 to 50", lambda p, _: p[5:50]),
    ("columns 7 to 90 (row stride above the width)", lambda p, _: p[7:60, 7:90]),
    ("rows upwards (negative row stride)", lambda p, _: p[::-1]),
    ("every other row", lambda p, _: p[::2]),
    ("every other column (copied)", lambda p, _: p[:, ::2]),
    ("columns right to left (copied)", lambda p, _: p[:, ::-1]),
    ("transposed (copied)", lambda p, _: p.T),
    ("every third row and column upwards (copied)", lambda p, _: p[::-3, ::-2]),
    ("one row", lambda p, _: p[10:11]),
    ("one column", lambda p, _: p[:, 20:21]),
    ("one row repeated (row stride 0, copied)", lambda p, _: np.broadcast_to(p[3], (HEIGHT, WIDTH))),
    ("unaligned start", lambda p, _: unaligned(p)),
    ("read-only", lambda p, _: read_only(p)),
    ("memory-mapped file", lambda p, folder: memory_mapped(p, folder)),
]


@pytest.mark.parametrize("name,view", VIEWS, ids=[row[0] for row in VIEWS])
def test_view_scores_like_its_copy(name, view, rng, tmp_path):
    reference = noise(rng, (HEIGHT, WIDTH))
    coded = (reference // 8 * 8).astype(np.uint8)
    reference_view, coded_view = view(reference, tmp_path), view(coded, tmp_path)
    packed = np.ascontiguousarray(reference_view), np.ascontiguousarray(coded_view)
    assert zomi.score(reference_view, coded_view).as_dict() == zomi.score(*packed).as_dict()
    for from_view, from_copy in zip(zomi.maps(reference_view, coded_view, 4), zomi.maps(*packed, 4)):
        assert from_view.shape == reference_view.shape
        np.testing.assert_array_equal(from_view, from_copy)


def test_a_picture_inside_a_larger_array_is_not_the_whole_array(rng):
    frame = noise(rng, (HEIGHT + 20, WIDTH + 30))
    coded_frame = frame.copy()
    coded_frame[:10] = 0  # outside the window: must not count
    window = (slice(10, 10 + HEIGHT), slice(30, 30 + WIDTH))
    assert zomi.score(frame[window], coded_frame[window]).score == 5.797


def traced_peak(call):
    """The largest amount of memory the interpreter and numpy held above the start during `call`."""
    tracemalloc.start()
    try:
        tracemalloc.reset_peak()
        start = tracemalloc.get_traced_memory()[0]
        call()
        return tracemalloc.get_traced_memory()[1] - start
    finally:
        tracemalloc.stop()


# (view, whether the pictures are copied); the pictures are 256 x 512.
COPIES = [
    (lambda p: p[:, 100:400], False),
    (lambda p: p[::-1], False),
    (lambda p: p[::2], False),
    (lambda p: p[:, ::2], True),
    (lambda p: p.T, True),
]


@pytest.mark.parametrize("view,copied", COPIES)
def test_copied_only_when_columns_are_not_adjacent(view, copied, rng):
    reference = noise(rng, (256, 512))
    coded = reference ^ 1
    peak = traced_peak(lambda: zomi.score(view(reference), view(coded)))
    picture_bytes = view(reference).size
    if copied:
        assert peak >= 2 * picture_bytes
    else:
        assert peak < picture_bytes // 16
