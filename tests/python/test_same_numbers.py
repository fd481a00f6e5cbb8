"""Every factor, weighted factor, warning and score of the module equals what zomi prints for the
same pair, and the maps' ranges equal its range lines: the sample pairs and a table of made ones."""

import numpy as np
import pytest

import zomi
from conftest import noise, printed_output, read_sample, run_zomi

SAMPLE_PAIRS = [("astronaut.raw", "astronaut-q10.raw"), ("astronaut.raw", "astronaut-q30.raw"),
                ("astronaut.raw", "astronaut-q75.raw"), ("camera.raw", "camera-q20.raw")]


def smooth(rng, side):
    """A picture with structure: a gradient, a disc and mild noise."""
    rows, columns = np.mgrid[0:side, 0:side]
    picture = 40 + 150 * columns / max(side - 1, 1) + 30 * ((rows - side / 2) ** 2 + (columns - side / 3) ** 2 < (side / 4) ** 2)
    return np.clip(picture + rng.normal(0, 6, (side, side)), 0, 255).astype(np.uint8)


def block_means(picture, block):
    """Each block of the grid replaced by its mean: heavy blocking."""
    coded = picture.astype(float)
    for r in range(0, picture.shape[0], block):
        for c in range(0, picture.shape[1], block):
            coded[r:r + block, c:c + block] = coded[r:r + block, c:c + block].mean()
    return np.round(coded).astype(np.uint8)


def quantised(picture, step):
    return (picture // step * step + step // 2).astype(np.uint8)


# name, side, block size, the pair made from a generator and the side.
MADE_PAIRS = [
    ("one pixel", 1, 8, lambda rng, n: (noise(rng, (n, n)), noise(rng, (n, n)))),
    ("two by two", 2, 8, lambda rng, n: (noise(rng, (n, n)), noise(rng, (n, n)))),
    ("noise, odd side, block 3", 7, 3, lambda rng, n: (noise(rng, (n, n)), noise(rng, (n, n)))),
    ("quantised", 33, 8, lambda rng, n: (lambda p: (p, quantised(p, 24)))(smooth(rng, n))),
    ("block means, block 16", 64, 16, lambda rng, n: (lambda p: (p, block_means(p, 16)))(smooth(rng, n))),
    ("inverted (out of range)", 48, 8, lambda rng, n: (lambda p: (p, 255 - p))(smooth(rng, n))),
    ("zero reference", 40, 8, lambda rng, n: (np.zeros((n, n), np.uint8), noise(rng, (n, n)))),
    ("identical", 24, 8, lambda rng, n: (lambda p: (p, p.copy()))(smooth(rng, n))),
    ("block larger than the picture", 32, 300, lambda rng, n: (lambda p: (p, quantised(p, 16)))(smooth(rng, n))),
    ("block 1", 16, 1, lambda rng, n: (lambda p: (p, quantised(p, 8)))(smooth(rng, n))),
    ("prime side", 257, 8, lambda rng, n: (lambda p: (p, block_means(p, 8)))(smooth(rng, n))),
]


def check_against_program(reference, coded, block_size, folder):
    result = zomi.score(reference, coded, block_size)
    maps = zomi.maps(reference, coded, block_size)
    run = run_zomi(reference, coded, folder, block_size)
    assert run.returncode == 0, run.stderr
    assert (run.stdout, run.stderr) == printed_output(result, maps)
    return result


@pytest.mark.parametrize("reference_name,coded_name", SAMPLE_PAIRS)
def test_sample_pairs(reference_name, coded_name, tmp_path):
    check_against_program(read_sample(reference_name), read_sample(coded_name), 8, tmp_path)


@pytest.mark.parametrize("name,side,block_size,make", MADE_PAIRS, ids=[row[0] for row in MADE_PAIRS])
def test_made_pairs(name, side, block_size, make, rng, tmp_path):
    reference, coded = make(rng, side)
    result = check_against_program(reference, coded, block_size, tmp_path)
    if name == "identical":
        assert result.factors == (0.0,) * 5 and result.score == 5.797
    if name == "inverted (out of range)":
        assert result.out_of_range  # the table reaches the warnings


def test_maps_are_the_factors_maps():
    """Factor 1 is the sum of its map over the reference's energy, factor 4 the mean of its map."""
    reference, coded = read_sample("astronaut.raw"), read_sample("astronaut-q30.raw")
    result = zomi.score(reference, coded)
    maps = zomi.maps(reference, coded)
    assert len(maps) == 5
    for plane in maps:
        assert plane.dtype == np.float64 and plane.shape == reference.shape
    energy = np.sum(reference.astype(float) ** 2)
    assert np.sum(maps[0]) / energy == pytest.approx(result.factors[0], rel=1e-12)
    assert np.mean(np.abs(maps[3])) == pytest.approx(result.factors[3], rel=1e-12)


def test_result_object():
    reference, coded = read_sample("camera.raw"), read_sample("camera-q20.raw")
    result = zomi.score(reference, coded)
    fields = result.as_dict()
    assert list(fields) == (["score"] + [f"factor{k}" for k in range(1, 6)]
                            + [f"weighted{k}" for k in range(1, 6)] + ["out_of_range"])
    assert fields["score"] == result.score
    assert tuple(fields[f"factor{k}"] for k in range(1, 6)) == result.factors
    assert tuple(fields[f"weighted{k}"] for k in range(1, 6)) == result.weighted
    assert fields["out_of_range"] == result.out_of_range
    weights = (0.035, 0.044, 0.01, -0.132, -0.135)
    assert result.weighted == tuple(f * w for f, w in zip(result.factors, weights))
    assert repr(result).startswith(f"zomi.Result(score={result.score!r}, factors=")

    import pickle
    copy = pickle.loads(pickle.dumps(result))
    assert copy.as_dict() == fields


def test_version_and_documentation():
    import os
    import re
    from conftest import SOURCE_DIR
    with open(os.path.join(SOURCE_DIR, "libzomi", "include", "zomi.h")) as header:
        parts = dict(re.findall(r"#define ZOMI_VERSION_(MAJOR|MINOR|PATCH) (\d+)", header.read()))
    assert zomi.__version__ == f"{parts['MAJOR']}.{parts['MINOR']}.{parts['PATCH']}"
    for documented in (zomi, zomi.score, zomi.maps, zomi.Result, zomi.Result.as_dict):
        assert documented.__doc__ and len(documented.__doc__) > 40
    assert "block_size" in zomi.score.__doc__


def test_stub_file_names_the_modules_interface():
    """zomi.pyi declares every public name of the module, with the parameters it takes."""
    import ast
    import inspect
    import os
    with open(os.path.join(os.path.dirname(zomi.__file__), "zomi.pyi")) as stub:
        tree = ast.parse(stub.read())
    declared = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            declared[node.name] = [argument.arg for argument in node.args.args]
        elif isinstance(node, ast.ClassDef):
            declared[node.name] = sorted(item.name for item in node.body if isinstance(item, ast.FunctionDef))
        elif isinstance(node, ast.AnnAssign):
            declared[node.target.id] = None
    public = {name for name in dir(zomi) if not name.startswith("_")} | {"__version__"}
    assert set(declared) == public
    for function in (zomi.score, zomi.maps):
        signature = function.__doc__.splitlines()[0]  # pybind11's "score(reference: object, ...)"
        assert [part.split(":")[0].strip() for part in signature[signature.index("(") + 1:signature.index(")")].split(",")] \
            == declared[function.__name__]
    members = sorted(name for name, _ in inspect.getmembers(zomi.Result) if not name.startswith("_"))
    assert declared["Result"] == members


def test_the_factor_table_gives_the_weighted_factors_and_the_score():
    result = zomi.score(read_sample("astronaut.raw"), read_sample("astronaut-q10.raw"))
    assert zomi.FACTOR_NAMES == tuple("factor%d" % k for k in range(1, 6))
    assert result.weighted == tuple(f * w for f, w in zip(result.factors, zomi.WEIGHTS[1:]))
    total = zomi.WEIGHTS[0]
    for weighted in result.weighted:
        total = total + weighted
    assert result.score == total
    beyond = tuple(k + 1 for k, (w, r) in enumerate(zip(result.weighted, zomi.DESIGN_RANGES)) if abs(w) > r)
    assert result.out_of_range == beyond
