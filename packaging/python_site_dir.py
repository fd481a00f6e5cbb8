"""Prints the folder under PREFIX where this interpreter looks for modules: the user site for
the user base ($HOME/.local), the folder on sys.path under PREFIX/lib for the interpreter's own
prefixes (Debian: /usr/lib/python3/dist-packages for /usr, /usr/local/lib/python3.X/dist-packages
for /usr/local), else the platlib of the prefix scheme (PREFIX/lib/python3.X/site-packages, which
a virtual environment at PREFIX reads).

Usage: python3 python_site_dir.py PREFIX
"""

import os
import site
import sys
import sysconfig


def site_dir(prefix):
    prefix = os.path.realpath(prefix)
    if site.ENABLE_USER_SITE is not False and os.path.realpath(site.getuserbase()) == prefix:
        return site.getusersitepackages()
    library = os.path.join(prefix, "lib") + os.sep
    for folder in sys.path:
        real = os.path.realpath(folder) if folder else ""
        if real.startswith(library) and os.path.basename(real) in ("site-packages", "dist-packages"):
            return real
    return sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python_site_dir.py PREFIX")
    print(site_dir(sys.argv[1]))
