"""What the install-route tests share: this build and its source tree, the sample pair and what
zomi prints for it, a fresh-shell runner, and the numbers of a module on the tests' pairs."""

import os
import shutil
import subprocess

SOURCE_DIR = os.environ["ZOMI_SOURCE_DIR"]
BUILD_DIR = os.environ["ZOMI_BUILD_DIR"]
CMAKE = os.environ["CMAKE_COMMAND"]
PYTHON = os.environ["ZOMI_PYTHON"]
SAMPLE_DIR = os.path.join(SOURCE_DIR, "data")
REFERENCE = os.path.join(SAMPLE_DIR, "astronaut.raw")
CODED = os.path.join(SAMPLE_DIR, "astronaut-q30.raw")
SCORE_LINE = "ZOMI =  1.74100865\n"
# The pairs of the module's tests, for comparing two builds of the module number by number.
PAIRS = [("astronaut.raw", "astronaut-q30.raw"), ("astronaut.raw", "astronaut-q10.raw"),
         ("astronaut.raw", "astronaut-q75.raw"), ("camera.raw", "camera-q20.raw")]


def readme_block(name):
    """The lines of README's code block between <!-- NAME-BEGIN --> and <!-- NAME-END -->, each
    without its trailing comment."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    block = text.split(f"<!-- {name}-BEGIN -->")[1].split(f"<!-- {name}-END -->")[0]
    lines = [line.split("  #")[0].rstrip() for line in block.splitlines()]
    return [line for line in lines if line and not line.startswith("```")]


def run(args, text=True, **kwargs):
    return subprocess.run(args, capture_output=True, text=text, **kwargs)


def fresh_shell(home, command, cwd=None):
    """Runs COMMAND in a login shell with nothing of this environment but HOME, Debian's default
    PATH and a UTF-8 locale: what a user gets in a new terminal."""
    env = {"HOME": str(home), "PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
    return run(["bash", "-lc", command], env=env, cwd=cwd or str(home))


def fake_home(folder):
    """A home folder as useradd makes it: with Debian's ~/.profile, which puts ~/.local/bin on PATH."""
    os.makedirs(folder, exist_ok=True)
    for name in (".profile", ".bashrc"):
        if os.path.exists(os.path.join("/etc/skel", name)):
            shutil.copy(os.path.join("/etc/skel", name), folder)
    return folder


def clean_copy(destination):
    """The source tree without build folders, version control and caches: what a clone holds."""
    ignored = shutil.ignore_patterns(".git", "build*", "__pycache__", "*.egg-info")
    shutil.copytree(SOURCE_DIR, destination, ignore=ignored, symlinks=True)
    return destination


NUMBERS_SCRIPT = r"""
import hashlib, sys, numpy as np, zomi
print(zomi.__file__, file=sys.stderr)
for reference_name, coded_name in PAIRS:
    r = np.fromfile(f"{SAMPLE_DIR}/{reference_name}", np.uint8).reshape(256, 256)
    c = np.fromfile(f"{SAMPLE_DIR}/{coded_name}", np.uint8).reshape(256, 256)
    result = zomi.score(r, c)
    maps = hashlib.sha256(b"".join(np.ascontiguousarray(m).tobytes() for m in zomi.maps(r, c))).hexdigest()
    print(coded_name, result.score.hex(), [f.hex() for f in result.factors], [w.hex() for w in result.weighted],
          list(result.out_of_range), maps)
"""


def module_numbers(python, env=None, cwd=None):
    """Every number of the module's results on the tests' pairs, in hexadecimal, with a digest of
    the factor maps: (finished process, the module's file)."""
    script = f"PAIRS = {PAIRS!r}\nSAMPLE_DIR = {SAMPLE_DIR!r}\n" + NUMBERS_SCRIPT
    return run([python, "-c", script], env=env, cwd=cwd)
