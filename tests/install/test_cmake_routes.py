"""CMake's routes: the whole installation into $HOME/.local of a fake home gives zomi,
zomi-compare and `import zomi` in a fresh login shell with no variable of ours; into a private
prefix, the module lands where a virtual environment at that prefix reads it; without the module
built, Python in the source root says so."""

import os
import sysconfig

from routes import BUILD_DIR, CMAKE, CODED, PYTHON, REFERENCE, SCORE_LINE, SOURCE_DIR, fake_home, fresh_shell, readme_block, run

EXT_SUFFIX = sysconfig.get_config_var("EXT_SUFFIX")
VERSION = sysconfig.get_python_version()


def test_install_into_the_user_base_works_in_a_fresh_shell(tmp_path):
    home = fake_home(str(tmp_path / "home"))
    # README's install line as it stands, run where its folder build is this build.
    line = readme_block("INSTALL-CMAKE")[-1]
    assert line.startswith("cmake --install build "), line
    os.symlink(BUILD_DIR, tmp_path / "build")
    install = fresh_shell(home, f"PATH={os.path.dirname(CMAKE)}:$PATH {line}", cwd=str(tmp_path))
    assert install.returncode == 0, install.stderr
    module = os.path.join(home, ".local", "lib", f"python{VERSION}", "site-packages", "zomi" + EXT_SUFFIX)
    assert os.path.isfile(module)

    shell = fresh_shell(home, f"command -v zomi zomi-compare && zomi {REFERENCE} {CODED} && "
                              f"zomi-compare --size 256x256 {REFERENCE} {CODED} | tail -n 1 && "
                              f"{PYTHON} -c 'import zomi; print(zomi.__file__)'")
    assert shell.returncode == 0, shell.stderr
    local_bin = os.path.join(home, ".local", "bin")
    assert shell.stdout == (f"{local_bin}/zomi\n{local_bin}/zomi-compare\n" + SCORE_LINE + SCORE_LINE + module + "\n")


def test_module_goes_where_a_virtual_environment_at_the_prefix_reads(tmp_path):
    prefix = tmp_path / "venv"
    made = run([PYTHON, "-m", "venv", "--system-site-packages", "--without-pip", str(prefix)])
    assert made.returncode == 0, made.stderr
    install = run([CMAKE, "--install", BUILD_DIR, "--prefix", str(prefix), "--component", "python"])
    assert install.returncode == 0, install.stderr
    site = prefix / "lib" / f"python{VERSION}" / "site-packages"
    installed = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("zomi*") if path.is_file())
    assert installed == sorted(str((site / name).relative_to(prefix)) for name in ("zomi" + EXT_SUFFIX, "zomi.pyi"))
    env = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path)}
    imported = run([str(prefix / "bin" / "python"), "-c", "import zomi; print(zomi.__file__)"], env=env, cwd=str(tmp_path))
    assert imported.returncode == 0, imported.stderr
    assert imported.stdout == f"{site / ('zomi' + EXT_SUFFIX)}\n"


def test_the_source_root_says_the_module_is_not_built(tmp_path):
    # -S: without the site folders, where an installed module would be found.
    env = {"PATH": "/usr/bin:/bin", "HOME": str(tmp_path)}
    unbuilt = run([PYTHON, "-S", "-c", "import zomi"], env=env, cwd=SOURCE_DIR)
    assert unbuilt.returncode != 0
    assert "ImportError: the Python module zomi is not built" in unbuilt.stderr, unbuilt.stderr
    assert "AttributeError" not in unbuilt.stderr

    # With the built module on the path, the same import in the source root gives that module.
    built = run([PYTHON, "-c", "import zomi; print(zomi.__file__, hasattr(zomi, 'score'))"],
                env=dict(env, PYTHONPATH=os.path.join(BUILD_DIR, "python")), cwd=SOURCE_DIR)
    assert built.returncode == 0, built.stderr
    assert built.stdout == f"{os.path.join(BUILD_DIR, 'python', 'zomi' + EXT_SUFFIX)} True\n"
