"""Python takes this folder of the program's sources for a package named zomi when it runs in the
source root. This hands the import over to the built module zomi when one is on the path (a build
folder on PYTHONPATH, a virtual environment, an installation), and otherwise says that the module
is not built, rather than giving an empty package without score."""

import importlib.machinery
import importlib.util
import os
import sys

_sources = os.path.dirname(os.path.realpath(__file__))
_source_root = os.path.dirname(_sources)
_elsewhere = [entry for entry in sys.path if os.path.realpath(entry or os.curdir) != _source_root]
_spec = importlib.machinery.PathFinder.find_spec(__name__, _elsewhere)
if _spec is None or not isinstance(_spec.loader, importlib.machinery.ExtensionFileLoader):
    raise ImportError(
        "the Python module zomi is not built: this is the folder of the program's sources. Build the "
        "module (cmake --build BUILD --target zomi_python) and set PYTHONPATH=BUILD/python, or install "
        "it (README, Install: pip install ., cmake --install, or the python3-zomi package)",
        name=__name__)
_module = importlib.util.module_from_spec(_spec)
sys.modules[__name__] = _module
_spec.loader.exec_module(_module)
