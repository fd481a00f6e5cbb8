"""Builds the Python module zomi for pip: CMake configures this tree for the interpreter that runs
pip and builds the module's target, with the project's own compiler flags, so that the wheel
holds the module that a CMake build makes. The programs zomi and zomi-compare (when libpng and
libjpeg are there) come along with their manual pages, into the environment's bin and share/man.
The version is libzomi's, from its header."""

import os
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
# setuptools' own folders: beside a CMake build folder named build, never inside it.
WORK_DIR = "build-pip"
# The programs and their pages, copied here by build_ext, go into the environment as data files.
PROGRAM_DIR = os.path.join(WORK_DIR, "programs")
PROGRAMS = ("zomi", "zomi-compare")


def library_version():
    with open(os.path.join(ROOT, "libzomi", "include", "zomi.h"), encoding="utf-8") as header:
        text = header.read()
    parts = [re.search(rf"^#define ZOMI_VERSION_{part} (\d+)", text, re.M) for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        sys.exit("setup.py: libzomi/include/zomi.h does not define ZOMI_VERSION_MAJOR, _MINOR and _PATCH")
    return ".".join(part.group(1) for part in parts)


def pybind11_cmake_args():
    """The CMake package folder of the pybind11 that this interpreter imports, if it has one."""
    try:
        import pybind11
    except ImportError:
        return []
    folder = pybind11.get_cmake_dir()
    return [f"-Dpybind11_DIR={folder}"] if os.path.isdir(folder) else []


class CMakeBuild(build_ext):
    """Builds each extension as its CMake target and copies the module (and its stubs) out."""

    def build_extension(self, ext):
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = ["cmake", "-S", ROOT, "-B", build_dir, *generator,
                     "-DCMAKE_BUILD_TYPE=Release", f"-DPython3_EXECUTABLE={sys.executable}",
                     "-DZOMI_TESTS=OFF", "-DZOMI_BENCH=OFF", "-DZOMI_WITH_VREL=OFF",
                     *pybind11_cmake_args()]
        build = ["cmake", "--build", build_dir, "--target", "zomi_python", "zomi"]
        subprocess.run(configure, check=True)
        # zomi-compare is configured only where libpng and libjpeg are installed.
        programs = PROGRAMS if os.path.isdir(os.path.join(build_dir, "compare")) else PROGRAMS[:1]
        build += programs[1:]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["--parallel", str(os.cpu_count() or 1)]
        subprocess.run(build, check=True)
        for program in programs:
            shutil.copy2(os.path.join(build_dir, "bin", program), os.path.join(ROOT, PROGRAM_DIR, program))
            shutil.copyfile(os.path.join(ROOT, "man", program + ".1"), os.path.join(ROOT, PROGRAM_DIR, program + ".1"))
        # Installed as data files, into the environment's bin and share/man/man1.
        self.distribution.data_files = [("bin", [os.path.join(PROGRAM_DIR, p) for p in programs]),
                                        ("share/man/man1", [os.path.join(PROGRAM_DIR, p + ".1") for p in programs])]

        built = os.path.join(build_dir, "python", "zomi" + sysconfig.get_config_var("EXT_SUFFIX"))
        if not os.path.isfile(built):
            sys.exit(f"setup.py: CMake did not build {built} (are pybind11 and the Python headers installed?)")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)
        shutil.copymode(built, target)
        shutil.copyfile(os.path.join(ROOT, "python", "zomi.pyi"), os.path.join(os.path.dirname(target), "zomi.pyi"))


os.makedirs(os.path.join(ROOT, PROGRAM_DIR), exist_ok=True)
setup(
    version=library_version(),
    ext_modules=[Extension("zomi", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    packages=[],
    py_modules=[],
    options={"build": {"build_base": WORK_DIR}, "egg_info": {"egg_base": WORK_DIR}},
    zip_safe=False,
)
