"""pip's route on a clean copy of the tree, offline, with the distribution's setuptools and
pybind11: a wheel built and installed into a virtual environment that sees Debian's numpy and
pytest, whose module gives the numbers of this build's module to the last bit and passes the
module's own tests, and whose programs zomi and zomi-compare work from the environment's bin."""

import glob
import os
import zipfile

import pytest
from routes import (BUILD_DIR, CODED, PYTHON, REFERENCE, SCORE_LINE, SOURCE_DIR, clean_copy, fake_home, fresh_shell,
                    module_numbers, readme_block, run)

MODULE_TESTS = ["test_same_numbers.py", "test_views.py", "test_errors.py"]


def test_readme_shows_the_offline_route_that_is_tested_here():
    assert readme_block("INSTALL-PIP") == ["python3 -m venv --system-site-packages ~/venv",
                                           "~/venv/bin/pip install --no-build-isolation ."]


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    work = tmp_path_factory.mktemp("pip")
    tree = clean_copy(str(work / "zomi"))
    venv = work / "venv"
    made = run([PYTHON, "-m", "venv", "--system-site-packages", str(venv)])
    assert made.returncode == 0, made.stderr
    pip = [str(venv / "bin" / "python"), "-m", "pip", "--disable-pip-version-check", "--no-input"]
    env = dict(os.environ, PIP_NO_INDEX="1", CMAKE_BUILD_PARALLEL_LEVEL="4")
    env.pop("PYTHONPATH", None)
    before = set(os.listdir(tree))
    wheel = run(pip + ["wheel", "--no-build-isolation", "--no-deps", "-w", str(work / "wheels"), tree], env=env)
    assert wheel.returncode == 0, wheel.stdout + wheel.stderr
    wheels = glob.glob(str(work / "wheels" / "zomi-*.whl"))
    assert len(wheels) == 1, wheels
    install = run(pip + ["install", wheels[0]], env=env)
    assert install.returncode == 0, install.stdout + install.stderr
    added = set(os.listdir(tree)) - before
    return {"venv": venv, "wheel": wheels[0], "tree": tree, "work": work, "env": env, "added": added}


def test_the_wheel_holds_the_module_and_its_stubs_alone(installed):
    import sysconfig
    names = sorted(zipfile.ZipFile(installed["wheel"]).namelist())
    version = os.path.basename(installed["wheel"]).split("-")[1]
    dist_info = f"zomi-{version}.dist-info/"
    payload = [name for name in names if not name.startswith(dist_info)]
    data = f"zomi-{version}.data/data/"
    assert payload == sorted(["zomi" + sysconfig.get_config_var("EXT_SUFFIX"), "zomi.pyi",
                              data + "bin/zomi", data + "bin/zomi-compare",
                              data + "share/man/man1/zomi.1", data + "share/man/man1/zomi-compare.1"])
    # The build's own files are in one folder of the tree, which git ignores (build*/).
    assert installed["added"] == {"build-pip"}


def test_the_installed_module_gives_the_numbers_of_this_build_to_the_last_bit(installed):
    env = dict(installed["env"])
    from_venv = module_numbers(str(installed["venv"] / "bin" / "python"), env=env, cwd=str(installed["work"]))
    assert from_venv.returncode == 0, from_venv.stderr
    assert from_venv.stderr.startswith(str(installed["venv"])), from_venv.stderr
    built_env = dict(os.environ, PYTHONPATH=os.path.join(BUILD_DIR, "python"))
    from_build = module_numbers(PYTHON, env=built_env, cwd=str(installed["work"]))
    assert from_build.returncode == 0, from_build.stderr
    assert from_venv.stdout == from_build.stdout
    assert len(from_venv.stdout.splitlines()) == 4


def test_the_module_tests_pass_against_the_installed_wheel(installed):
    env = dict(installed["env"], PYTHONDONTWRITEBYTECODE="1")
    tests = [os.path.join(SOURCE_DIR, "tests", "python", name) for name in MODULE_TESTS]
    result = run([str(installed["venv"] / "bin" / "python"), "-m", "pytest", "-q", "-p", "no:cacheprovider", *tests],
                 env=env, cwd=str(installed["work"]))
    assert result.returncode == 0, result.stdout[-3000:] + result.stderr[-2000:]
    assert " passed" in result.stdout


def test_the_environment_gives_the_programs_and_the_module_in_a_fresh_shell(installed):
    home = fake_home(str(installed["work"] / "home"))
    venv = installed["venv"]
    shell = fresh_shell(home, f". {venv}/bin/activate && command -v zomi zomi-compare && zomi {REFERENCE} {CODED} && "
                              f"zomi-compare --size 256x256 {REFERENCE} {CODED} | tail -n 1 && "
                              "python -c 'import zomi; print(zomi.__file__)' && MANPATH= man -w zomi")
    assert shell.returncode == 0, shell.stderr
    lines = shell.stdout.splitlines()
    assert lines[:4] == [f"{venv}/bin/zomi", f"{venv}/bin/zomi-compare", SCORE_LINE.strip(), SCORE_LINE.strip()]
    assert lines[4].startswith(f"{venv}/lib/python") and lines[4].endswith(".so"), lines[4]
    assert lines[5] == f"{venv}/share/man/man1/zomi.1", lines[5]
