"""zomi.composite(): the same picture as zomi-compare --composite draws for the pair, pixel for
pixel, on either scale and with the overlay; views read like copies; bad scales are refused."""

import os
import subprocess

import numpy as np
import pytest
import zomi

from conftest import BUILD_DIR, SAMPLE_DIR, read_sample, run_program

COMPARE = os.path.join(BUILD_DIR, "bin", "zomi-compare")


def png_rgb(path):
    """The RGB pixels of a PNG through ImageMagick, as a (height, width, 3) array."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True).stdout
    width, height = map(int, size.split())
    pixels = subprocess.run(["convert", path, "rgb:-"], check=True, capture_output=True).stdout
    return np.frombuffer(pixels, dtype=np.uint8).reshape(height, width, 3)


@pytest.mark.parametrize("options", [[], ["--heatmap-scale", "stretch"], ["--overlay"]])
def test_the_composite_is_zomi_compares(tmp_path, options):
    reference, coded = read_sample("astronaut.raw"), read_sample("astronaut-q10.raw")
    prefix = str(tmp_path / "pair")
    done = run_program([COMPARE, "--size", "256x256", "--composite", prefix] + options +
                       [os.path.join(SAMPLE_DIR, "astronaut.raw"), os.path.join(SAMPLE_DIR, "astronaut-q10.raw")])
    assert done.returncode == 0, done.stderr
    drawn = zomi.composite(reference, coded, scale="stretch" if "stretch" in options else "fixed",
                           overlay="--overlay" in options)
    assert drawn.dtype == np.uint8 and drawn.ndim == 3 and drawn.shape[2] == 3
    np.testing.assert_array_equal(drawn, png_rgb(prefix + ".png"))


def test_views_and_scales():
    reference, coded = read_sample("camera.raw"), read_sample("camera-q20.raw")
    window = zomi.composite(reference[10:110, 20:150], coded[10:110, 20:150])
    copied = zomi.composite(reference[10:110, 20:150].copy(), coded[10:110, 20:150].copy())
    np.testing.assert_array_equal(window, copied)
    # The maps differ between the scales; the pictures' tiles do not.
    assert not np.array_equal(zomi.composite(reference, coded), zomi.composite(reference, coded, scale="stretch"))
    with pytest.raises(ValueError, match="scale must be 'fixed' or 'stretch'"):
        zomi.composite(reference, coded, scale="log")
    with pytest.raises(ValueError):
        zomi.composite(reference, coded[:, :100])
