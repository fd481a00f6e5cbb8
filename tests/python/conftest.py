"""What the tests of the Python module share: the built program, the samples, pictures made
from a seed, and the text zomi prints for a result."""

import os
import subprocess

import numpy as np
import pytest

SOURCE_DIR = os.environ["ZOMI_SOURCE_DIR"]
BUILD_DIR = os.environ["ZOMI_BUILD_DIR"]
PROGRAM = os.environ["ZOMI_PROGRAM"]
SAMPLE_DIR = os.path.join(SOURCE_DIR, "data")
SANITIZED = os.environ.get("ZOMI_SANITIZED") == "1"
SAMPLE_SIDE = 256


def program_environment():
    """The environment for built programs: without the sanitizer runtime preloaded for the
    interpreter (an instrumented program carries its own) and its settings."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    env.pop("ASAN_OPTIONS", None)
    return env


def run_program(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, env=program_environment(), **kwargs)


def read_sample(name):
    return np.fromfile(os.path.join(SAMPLE_DIR, name), dtype=np.uint8).reshape(SAMPLE_SIDE, SAMPLE_SIDE)


def run_zomi(reference, coded, folder, block_size=8, debug_level=2):
    """Writes two square pictures into `folder` and runs zomi on them; the finished process."""
    side = reference.shape[0]
    paths = [os.path.join(folder, name) for name in ("reference.raw", "coded.raw")]
    for path, picture in zip(paths, (reference, coded)):
        np.ascontiguousarray(picture).tofile(path)
    return run_program([PROGRAM, "-d", str(debug_level), "-s", str(side), "-b", str(block_size)] + paths)


def printed_output(result, maps=None):
    """What zomi -d 1 (or -d 2, with the maps' ranges) prints for `result`: (stdout, stderr)."""
    err = ""
    for k in range(5):
        if maps is not None:
            err += f"factor{k + 1}: [{maps[k].min():f},{maps[k].max():f}]\n"
        err += f"factor{k + 1}: {result.factors[k]:14.10f}, weighted: {result.weighted[k]:11.8f}\n"
    for k in result.out_of_range:
        err += f"Warning: the weighted factor{k} ({result.weighted[k - 1]:f}) is out of it design range.\n"
    return f"ZOMI = {result.score:11.8f}\n", err


@pytest.fixture
def rng():
    return np.random.default_rng(20261231)


def noise(rng, shape):
    return rng.integers(0, 256, size=shape, dtype=np.uint8)
