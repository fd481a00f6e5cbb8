"""cmake --install of the component python: the module and its stubs alone, in the folder that
the interpreter reads under a private prefix (PREFIX/lib/python3.X/site-packages), importable from
there and scoring like the built one."""

import os
import subprocess
import sys
import sysconfig

import zomi
from conftest import BUILD_DIR, SAMPLE_DIR

INSTALL_DIR = os.path.join("lib", f"python{sysconfig.get_python_version()}", "site-packages")
CMAKE = os.environ["CMAKE_COMMAND"]


def test_component_installs_the_module_and_its_stubs(tmp_path):
    prefix = tmp_path / "prefix"
    install = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", str(prefix), "--component", "python"],
                             capture_output=True, text=True)
    assert install.returncode == 0, install.stderr
    installed = sorted(str(path.relative_to(prefix)) for path in prefix.rglob("*") if path.is_file())
    module_name = os.path.basename(zomi.__file__)
    assert installed == sorted([os.path.join(INSTALL_DIR, module_name), os.path.join(INSTALL_DIR, "zomi.pyi")])

    script = ("import numpy as np, zomi\n"
              f"r = np.fromfile({os.path.join(SAMPLE_DIR, 'camera.raw')!r}, np.uint8).reshape(256, 256)\n"
              f"c = np.fromfile({os.path.join(SAMPLE_DIR, 'camera-q20.raw')!r}, np.uint8).reshape(256, 256)\n"
              "print(zomi.__file__)\nprint(repr(zomi.score(r, c).score))\n")
    env = dict(os.environ, PYTHONPATH=str(prefix / INSTALL_DIR))
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env, cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    import numpy as np
    r = np.fromfile(os.path.join(SAMPLE_DIR, "camera.raw"), np.uint8).reshape(256, 256)
    c = np.fromfile(os.path.join(SAMPLE_DIR, "camera-q20.raw"), np.uint8).reshape(256, 256)
    assert run.stdout == f"{prefix / INSTALL_DIR / module_name}\n{zomi.score(r, c).score!r}\n"
