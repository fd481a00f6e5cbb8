"""Each refused argument raises the right exception with a message that names what was given;
the library's own failures raise with its message, and no memory is a MemoryError."""

import subprocess
import sys
import textwrap

import numpy as np
import pytest

import zomi
from conftest import SANITIZED

GOOD = np.full((64, 96), 100, np.uint8)
HUGE_ROW = np.broadcast_to(np.uint8(7), (1, 16384))  # no memory behind it

# name, reference, coded, block size, exception, message.
REFUSED = [
    ("no array", None, GOOD, 8, TypeError, "reference must be a 2-D numpy array of uint8, not NoneType"),
    ("an object", GOOD, object(), 8, TypeError, "coded must be a 2-D numpy array of uint8, not object"),
    ("int16 reference", GOOD.astype(np.int16), GOOD, 8, ValueError, "reference must be an array of uint8, not of int16"),
    ("float coded", GOOD, GOOD.astype(np.float64), 8, ValueError, "coded must be an array of uint8, not of float64"),
    ("int8 coded", GOOD, GOOD.astype(np.int8), 8, ValueError, "coded must be an array of uint8, not of int8"),
    ("bool reference", GOOD > 0, GOOD, 8, ValueError, "reference must be an array of uint8, not of bool"),
    ("nested lists", [[1, 2], [3, 4]], GOOD, 8, ValueError, "reference must be an array of uint8, not of int64"),
    ("1-D", GOOD[0], GOOD[0], 8, ValueError, "reference must be 2-D (height, width), not 1-D with shape (96,)"),
    ("3-D colour", np.zeros((64, 96, 3), np.uint8), GOOD, 8, ValueError,
     "reference must be 2-D (height, width), not 3-D with shape (64, 96, 3)"),
    ("0-D coded", GOOD, np.uint8(5), 8, ValueError, "coded must be 2-D (height, width), not 0-D with shape ()"),
    ("fewer rows", GOOD, GOOD[:10], 8, ValueError,
     "reference and coded must have the same shape, not (64, 96) and (10, 96)"),
    ("transposed", GOOD, GOOD.T, 8, ValueError,
     "reference and coded must have the same shape, not (64, 96) and (96, 64)"),
    ("no rows", GOOD[:0], GOOD[:0], 8, ValueError, "reference and coded are empty: shape (0, 96)"),
    ("no columns", GOOD[:, :0], GOOD[:, :0], 8, ValueError, "reference and coded are empty: shape (64, 0)"),
    ("side above 16383", HUGE_ROW, HUGE_ROW, 8, ValueError,
     "a side of a picture is larger than 16383 (pictures of shape (1, 16384))"),
    ("block size 0", GOOD, GOOD, 0, ValueError, "block_size must be 1 or more, not 0"),
    ("negative block size", GOOD, GOOD, -8, ValueError, "block_size must be 1 or more, not -8"),
]


@pytest.mark.parametrize("function", [zomi.score, zomi.maps])
@pytest.mark.parametrize("name,reference,coded,block_size,error,message", REFUSED, ids=[row[0] for row in REFUSED])
def test_refused(function, name, reference, coded, block_size, error, message):
    with pytest.raises(error) as raised:
        function(reference, coded, block_size)
    assert str(raised.value) == message


def test_block_size_beyond_int_means_no_block_grid():
    rng = np.random.default_rng(3)
    reference = rng.integers(0, 256, (40, 40), dtype=np.uint8)
    coded = reference // 2
    beyond = zomi.score(reference, coded, block_size=2**70)
    assert beyond.factors[2] == 0.0
    assert beyond.as_dict() == zomi.score(reference, coded, block_size=40).as_dict()


def test_a_block_size_of_another_type_is_a_type_error():
    with pytest.raises(TypeError):
        zomi.score(GOOD, GOOD, "8")


@pytest.mark.skipif(SANITIZED, reason="the sanitizer runtime reserves more address space than the limit allows")
def test_no_memory_is_a_memory_error_and_the_next_call_works():
    # In a process whose address space is limited to 1 GiB, the planes of a 8000 x 8000 pair
    # (two of 512 MB each before anything else) cannot all be had.
    script = textwrap.dedent("""
        import resource
        import numpy as np
        import zomi
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        big = np.zeros((8000, 8000), np.uint8)
        try:
            zomi.score(big, big)
        except MemoryError as error:
            print("MemoryError:", error)
        small = np.arange(64, dtype=np.uint8).reshape(8, 8)
        print(zomi.score(small, small).score)
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env={**__import__("os").environ, "OPENBLAS_NUM_THREADS": "1"})
    assert run.returncode == 0, run.stderr
    assert run.stdout == "MemoryError: can't allocate memory (pictures of shape (8000, 8000))\n5.797\n"
