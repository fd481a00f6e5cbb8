"""The module's file functions against zomi-compare: read_picture and read_frames give the planes
the command scores, to_grey is the one grey rule, and score_files returns the command's --json
result bit for bit, over every format and colour kind the tests can make."""

import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import zomi
from conftest import BUILD_DIR, run_program

COMPARE = os.path.join(BUILD_DIR, "bin", "zomi-compare")
WIDTH, HEIGHT = 45, 31  # odd sides catch row and chroma-rounding faults


def grey_rule(rgb):
    """floor((299 R + 587 G + 114 B + 500) / 1000), written out in numpy."""
    r, g, b = (rgb[..., c].astype(np.int64) for c in range(3))
    return ((299 * r + 587 * g + 114 * b + 500) // 1000).astype(np.uint8)


def photo(rng):
    """Smooth colour content with noise, so that every codec leaves an error."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    base = np.stack([x * 5, y * 7, (x + y) * 3], axis=-1) % 256
    return np.clip(base + rng.integers(-20, 21, size=base.shape), 0, 255).astype(np.uint8)


def ppm(path, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (rgb.shape[1], rgb.shape[0]) + rgb.tobytes())


def sh(command, folder):
    subprocess.run(command, shell=True, check=True, cwd=folder, capture_output=True)


def compare_json(folder, *args):
    r = run_program([COMPARE, "--json", *args], cwd=folder)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)["results"][0]


# name, command making it from ref.ppm / ref.png / alpha.png / grey.pgm, tool needed
CODINGS = [
    ("q40.jpg", "cjpeg -quality 40 ref.ppm > q40.jpg", "cjpeg"),
    ("full.jpg", "cjpeg -quality 40 -sample 1x1 ref.ppm > full.jpg", "cjpeg"),
    ("grey.jpg", "cjpeg -quality 40 -grayscale ref.ppm > grey.jpg", "cjpeg"),
    ("palette.png", "convert ref.ppm -colors 20 -define png:color-type=3 palette.png", "convert"),
    ("alpha.png", "true", "convert"),
    ("grey.pgm", "true", "convert"),
    ("q50.webp", "cwebp -quiet -q 50 ref.png -o q50.webp", "cwebp"),
    ("q.avif", "avifenc -j 1 --min 30 --max 40 ref.png q.avif", "avifenc"),
    ("d2.jxl", "cjxl -d 2 ref.png d2.jxl", "cjxl"),
    ("lzw.tif", "convert ref.ppm -compress lzw lzw.tif", "convert"),
]


@pytest.fixture
def folder(tmp_path, rng):
    rgb = photo(rng)
    ppm(tmp_path / "ref.ppm", rgb)
    sh("convert ref.ppm png24:ref.png && convert ref.ppm -alpha set -channel A -fx 'i/w' +channel png32:alpha.png"
       " && convert ref.ppm -colorspace gray -depth 8 grey.pgm", tmp_path)
    return tmp_path


@pytest.mark.parametrize("name,command,tool", CODINGS, ids=[c[0] for c in CODINGS])
def test_score_files_is_the_commands_json(folder, name, command, tool):
    if shutil.which(tool) is None:
        pytest.skip(f"{tool} is not installed")
    sh(command, folder)
    os.chdir(folder)
    for chroma in (False, True):
        args = ["--chroma"] if chroma else []
        assert zomi.score_files("ref.png", name, chroma=chroma) == compare_json(folder, *args, "ref.png", name)
    assert zomi.score_files("ref.png", name, 4) == compare_json(folder, "--block-size", "4", "ref.png", name)


def test_read_picture_is_the_plane_scored(folder):
    os.chdir(folder)
    rgb = np.fromfile("ref.ppm", dtype=np.uint8)[-WIDTH * HEIGHT * 3:].reshape(HEIGHT, WIDTH, 3)
    for name in ("ref.ppm", "ref.png", "alpha.png"):
        plane = zomi.read_picture(name)
        assert plane.dtype == np.uint8 and plane.shape == (HEIGHT, WIDTH)
        assert np.array_equal(plane, grey_rule(rgb)), name
    # A plane read here scores as the command scores the files.
    sh("cjpeg -quality 30 ref.ppm > q30.jpg", folder)
    result = zomi.score(zomi.read_picture("ref.png"), zomi.read_picture("q30.jpg"))
    assert result.score == compare_json(folder, "ref.png", "q30.jpg")["score"]
    # Raw bytes with a size, and bytes that look like a header only with raw=True.
    plane = zomi.read_picture("ref.png")
    plane.tofile("plane.raw")
    assert np.array_equal(zomi.read_picture("plane.raw", size=(WIDTH, HEIGHT)), plane)
    with pytest.raises(ValueError, match="starts like a PNG file"):
        zomi.read_picture("ref.png", size=(WIDTH, HEIGHT))
    with pytest.raises(ValueError, match="is not a valid|bytes, but --size"):
        zomi.read_picture("ref.png", size=(WIDTH, HEIGHT), raw=True)
    with pytest.raises(ValueError, match="cannot open missing.png"):
        zomi.read_picture("missing.png")


def test_read_frames_of_a_video(folder):
    os.chdir(folder)
    frames = np.random.default_rng(3).integers(0, 256, size=(3, HEIGHT, WIDTH), dtype=np.uint8)
    # Full range as tagged: the frames as they are; untagged (limited range, the Y4M convention):
    # brought to full range, round((Y - 16) * 255 / 219) clipped, as zomi-compare scores them.
    with open("limited.y4m", "wb") as f:
        f.write(b"YUV4MPEG2 W%d H%d F25:1 Cmono\n" % (WIDTH, HEIGHT))
        for frame in frames:
            f.write(b"FRAME\n" + frame.tobytes())
    expanded = np.clip(np.round((frames.astype(np.float64) - 16) * 255 / 219), 0, 255).astype(np.uint8)
    assert np.array_equal(zomi.read_frames("limited.y4m"), expanded)
    with open("clip.y4m", "wb") as f:
        f.write(b"YUV4MPEG2 W%d H%d F25:1 Cmono XCOLORRANGE=FULL\n" % (WIDTH, HEIGHT))
        for frame in frames:
            f.write(b"FRAME\n" + frame.tobytes())
    assert np.array_equal(zomi.read_frames("clip.y4m"), frames)
    with pytest.raises(ValueError, match="read_frames"):
        zomi.read_picture("clip.y4m")
    assert zomi.read_frames("ref.png").shape == (1, HEIGHT, WIDTH)
    shifted = np.roll(frames, 1, axis=2)
    with open("coded.y4m", "wb") as f:
        f.write(b"YUV4MPEG2 W%d H%d F25:1 Cmono XCOLORRANGE=FULL\n" % (WIDTH, HEIGHT))
        for frame in shifted:
            f.write(b"FRAME\n" + frame.tobytes())
    assert zomi.score_files("clip.y4m", "coded.y4m") == compare_json(folder, "clip.y4m", "coded.y4m")


def test_to_grey_is_the_rule_on_every_colour():
    levels = np.arange(256, dtype=np.uint8)
    rgb = np.stack(np.meshgrid(levels, levels, indexing="ij") + [np.full((256, 256), 0, np.uint8)], axis=-1)
    for blue in (0, 77, 128, 255):
        rgb[..., 2] = blue
        assert np.array_equal(zomi.to_grey(rgb), grey_rule(rgb))
    grey = np.repeat(levels[None, :, None], 3, axis=2)
    assert np.array_equal(zomi.to_grey(grey)[0], levels)  # a grey picture stays as it is
    with pytest.raises(ValueError, match="height, width, 3"):
        zomi.to_grey(np.zeros((4, 4), np.uint8))


def test_errors_carry_the_commands_messages(folder):
    os.chdir(folder)
    sh("convert ref.ppm -crop 20x20+0+0 +repage small.png", folder)
    with pytest.raises(ValueError, match="ref.png is 45 × 31 but small.png is 20 × 20; pictures are never resized"):
        zomi.score_files("ref.png", "small.png")
    with open("anim.gif", "wb") as f:
        f.write(b"GIF89a" + bytes(64))
    with pytest.raises(ValueError, match="is a GIF file, which is not read; convert it first"):
        zomi.read_picture("anim.gif")


def y4m_colour(path, luma, cb, cr, colour_space):
    """A colour Y4M from the documented layout: per frame "FRAME\\n", Y, Cb, Cr (limited range)."""
    frames, height, width = luma.shape
    with open(path, "wb") as f:
        f.write(b"YUV4MPEG2 W%d H%d F25:1 C%s\n" % (width, height, colour_space))
        for y, u, v in zip(luma, cb, cr):
            f.write(b"FRAME\n" + y.tobytes() + u.tobytes() + v.tobytes())


def test_score_files_scores_a_colour_videos_chroma_as_the_command(folder):
    os.chdir(folder)
    rng = np.random.default_rng(5)
    # Odd sides: 4:2:0 planes of 23 x 16, rounded up.
    chroma_shape = (2, (HEIGHT + 1) // 2, (WIDTH + 1) // 2)
    luma = rng.integers(16, 236, size=(2, HEIGHT, WIDTH), dtype=np.uint8)
    cb, cr = (rng.integers(16, 241, size=chroma_shape, dtype=np.uint8) for _ in range(2))
    y4m_colour("ref.y4m", luma, cb, cr, b"420jpeg")
    y4m_colour("coded.y4m", np.roll(luma, 1, axis=2), np.roll(cb, 1, axis=1), cr[:, ::-1, :].copy(), b"420jpeg")
    for args in ((), ("--chroma",)):
        scored = zomi.score_files("ref.y4m", "coded.y4m", chroma=bool(args))
        assert scored == compare_json(folder, *args, "ref.y4m", "coded.y4m")
        assert scored["colour"] is True and scored["chroma_scored"] == bool(args)
        assert ("chroma" in scored["frames"][1]) == bool(args) and ("chroma" in scored["mean"]) == bool(args)
    # A 4:4:4 side against a 4:2:0 one: planes of two sizes are refused, with the command's message.
    full_chroma = np.repeat(np.repeat(cb, 2, axis=1), 2, axis=2)[:, :HEIGHT, :WIDTH].copy()
    y4m_colour("444.y4m", luma, full_chroma, full_chroma, b"444")
    with pytest.raises(ValueError, match="--chroma scores planes of one size"):
        zomi.score_files("ref.y4m", "444.y4m", chroma=True)
    assert zomi.score_files("ref.y4m", "444.y4m") == compare_json(folder, "ref.y4m", "444.y4m")
