"""The Debian packages that cpack makes from this build: each package's files against the list
it must hold, Depends naming the package of every library its binaries load, lintian without
errors where it is installed, and the packages' files, unpacked into a scratch root, working."""

import os
import shutil
import subprocess
import sysconfig

import pytest
from routes import BUILD_DIR, CODED, REFERENCE, SCORE_LINE, run

CPACK = os.environ["CPACK_COMMAND"]
LIBRARY_VERSION = os.environ["ZOMI_LIBRARY_VERSION"]
SOVERSION = LIBRARY_VERSION.split(".")[0]
EXT_SUFFIX = sysconfig.get_config_var("EXT_SUFFIX")


def docs(package):
    return [f"usr/share/doc/{package}/changelog.gz", f"usr/share/doc/{package}/copyright"]


EXPECTED_FILES = {
    "zomi": ["usr/bin/zomi", "usr/share/man/man1/zomi.1.gz"],
    "zomi-compare": ["usr/bin/zomi-compare", "usr/share/man/man1/zomi-compare.1.gz"],
    f"libzomi{SOVERSION}": [f"usr/lib/libzomi.so.{SOVERSION}", f"usr/lib/libzomi.so.{LIBRARY_VERSION}"],
    "libzomi-dev": ["usr/include/zomi.h", "usr/lib/cmake/zomi/zomi-config-version.cmake",
                    "usr/lib/cmake/zomi/zomi-config.cmake", f"usr/lib/cmake/zomi/zomi-targets-{os.environ['ZOMI_BUILD_CONFIG']}.cmake",
                    "usr/lib/cmake/zomi/zomi-targets.cmake", "usr/lib/libzomi.a", "usr/lib/libzomi.so",
                    "usr/lib/pkgconfig/zomi.pc"],
    "python3-zomi": [f"usr/lib/python3/dist-packages/zomi{EXT_SUFFIX}", "usr/lib/python3/dist-packages/zomi.pyi"],
}
# The binary of each package whose loaded libraries its Depends must name.
BINARIES = {"zomi": "usr/bin/zomi", "zomi-compare": "usr/bin/zomi-compare",
            f"libzomi{SOVERSION}": f"usr/lib/libzomi.so.{LIBRARY_VERSION}",
            "python3-zomi": f"usr/lib/python3/dist-packages/zomi{EXT_SUFFIX}"}


@pytest.fixture(scope="module")
def packages(tmp_path_factory):
    out = tmp_path_factory.mktemp("packages")
    made = run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", str(out)])
    assert made.returncode == 0, made.stdout + made.stderr
    found = {}
    for name in os.listdir(out):
        if name.endswith(".deb"):
            package = run(["dpkg-deb", "-f", str(out / name), "Package"]).stdout.strip()
            found[package] = str(out / name)
    return found


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name]).stdout.strip()


def test_each_package_holds_its_files(packages):
    assert sorted(packages) == sorted(EXPECTED_FILES)
    for package, deb in packages.items():
        listing = run(["dpkg-deb", "--fsys-tarfile", deb], text=False)
        names = subprocess.run(["tar", "-t"], input=listing.stdout, capture_output=True).stdout.decode().split()
        files = sorted(name[2:] for name in names if not name.endswith("/"))
        assert files == sorted(EXPECTED_FILES[package] + docs(package)), package
        assert field(deb, "Description"), package
        assert field(deb, "Version"), package


def library_packages(binary):
    """The packages that hold the libraries a binary names as needed, as this system resolves them."""
    dynamic = run(["readelf", "-d", binary]).stdout
    needed = {line.split("[")[1].split("]")[0] for line in dynamic.splitlines() if "(NEEDED)" in line}
    owners = set()
    for line in run(["ldd", binary]).stdout.splitlines():
        parts = line.split("=>")
        if len(parts) != 2 or parts[0].strip() not in needed or not parts[1].strip().startswith("/"):
            continue
        path = os.path.realpath(parts[1].split()[0])
        owner = run(["dpkg", "-S", path])
        if owner.returncode != 0:  # a merged-/usr path that dpkg knows under /lib
            owner = run(["dpkg", "-S", path.replace("/usr/lib/", "/lib/", 1)])
        assert owner.returncode == 0, f"no package holds {path}, which {binary} needs"
        owners.add(owner.stdout.split(":")[0])
    return owners


def test_depends_name_every_library_the_binaries_load(packages, tmp_path):
    for package, binary in BINARIES.items():
        unpacked = tmp_path / package
        assert run(["dpkg-deb", "-x", packages[package], str(unpacked)]).returncode == 0
        depends = {item.strip().split(" ")[0] for item in field(packages[package], "Depends").split(",") if item.strip()}
        missing = library_packages(str(unpacked / binary)) - depends
        assert not missing, f"{package}: Depends '{field(packages[package], 'Depends')}' lacks {missing}"
    assert {"python3", "python3-numpy"} <= {item.strip().split(" ")[0] for item in field(packages["python3-zomi"], "Depends").split(",")}
    # The static library links with -lstdc++: its package needs the C++ library's development files.
    dev_depends = field(packages["libzomi-dev"], "Depends")
    assert dev_depends.startswith(f"libzomi{SOVERSION} (= "), dev_depends
    assert "libstdc++-" in dev_depends and "-dev" in dev_depends.split("libstdc++-")[1], dev_depends


def opened_library_packages(binary):
    """The packages of the format libraries a binary opens by soname when a file of their format
    is read: the sonames written in it, as this system's library cache resolves them."""
    strings = run(["strings", binary]).stdout.split()
    sonames = {word for word in strings if word.startswith(("libwebp.so.", "libavif.so.", "libjxl.so.", "libtiff.so."))}
    owners = set()
    cache = run(["ldconfig", "-p"]).stdout.splitlines()
    for soname in sonames:
        paths = [line.split("=>")[1].strip() for line in cache if line.strip().startswith(soname + " ") and "=>" in line]
        assert paths, f"{binary} opens {soname}, which this system does not have"
        path = os.path.realpath(paths[0])
        owner = run(["dpkg", "-S", path])
        if owner.returncode != 0:  # a merged-/usr path that dpkg knows under /lib
            owner = run(["dpkg", "-S", path.replace("/usr/lib/", "/lib/", 1)])
        assert owner.returncode == 0, f"no package holds {path}"
        owners.add(owner.stdout.split(":")[0])
    return owners


def test_recommends_name_every_library_opened_at_run_time(packages, tmp_path):
    for package in ("zomi-compare", "python3-zomi"):
        unpacked = tmp_path / package
        assert run(["dpkg-deb", "-x", packages[package], str(unpacked)]).returncode == 0
        recommends = {item.strip().split(" ")[0] for item in field(packages[package], "Recommends").split(",") if item.strip()}
        opened = opened_library_packages(str(unpacked / BINARIES[package]))
        assert opened <= recommends, f"{package}: Recommends '{field(packages[package], 'Recommends')}' lacks {opened - recommends}"


@pytest.mark.skipif(shutil.which("lintian") is None, reason="lintian is not installed (scripts/deps.sh installs it)")
def test_lintian_finds_no_error(packages):
    checked = run(["lintian", "--no-tag-display-limit", *packages.values()])
    errors = [line for line in checked.stdout.splitlines() if line.startswith("E:")]
    assert not errors, checked.stdout


def test_the_unpacked_packages_work(packages, tmp_path):
    root = tmp_path / "root"
    for deb in packages.values():
        assert run(["dpkg-deb", "-x", deb, str(root)]).returncode == 0
    usr = root / "usr"
    for program in ("zomi", "zomi-compare"):
        args = [str(usr / "bin" / program)] + (["--size", "256x256"] if program == "zomi-compare" else []) + [REFERENCE, CODED]
        scored = run(args)
        assert scored.returncode == 0, scored.stderr
        assert scored.stdout.endswith(SCORE_LINE), scored.stdout
    page = run(["sh", "-c", f"gzip -dc {usr}/share/man/man1/zomi.1.gz | groff -man -Tutf8 -P-cbou 2>/dev/null | head -n 8"])
    assert "NAME" in page.stdout and "zomi - " in page.stdout, page.stdout
    imported = run([os.environ["ZOMI_PYTHON"], "-S", "-c", "import sys; sys.path.insert(0, sys.argv[1]); import zomi; print(zomi.__version__)",
                    str(usr / "lib" / "python3" / "dist-packages")], cwd=str(tmp_path))
    assert imported.returncode == 0, imported.stderr
    assert imported.stdout == LIBRARY_VERSION + "\n"
    version = run(["pkg-config", "--modversion", "zomi"], env=dict(os.environ, PKG_CONFIG_LIBDIR=str(usr / "lib" / "pkgconfig")))
    assert version.stdout == LIBRARY_VERSION + "\n", version.stderr
