# Finds what the Python module needs: the interpreter with its headers, and pybind11. Sets
# ZOMI_PYTHON_READY when both are there; tests and benchmarks use Python3_EXECUTABLE.
#
# The distribution's interpreter /usr/bin/python3 is the one that the distribution's pybind11,
# numpy, pytest and dask serve; it is taken by default over whatever python3 comes first on PATH.
# Another one: -DPython3_EXECUTABLE=/path/to/python3.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python interpreter of the module, its tests and benchmarks")
endif()

set(ZOMI_PYTHON_READY FALSE)
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
if(Python3_FOUND)
  find_package(pybind11 2.6 CONFIG QUIET)
endif()
if(Python3_FOUND AND pybind11_FOUND)
  set(ZOMI_PYTHON_READY TRUE)
elseif(Python3_FOUND)
  message(STATUS "pybind11 not found for ${Python3_EXECUTABLE}: the Python module is not built")
else()
  message(STATUS "Python interpreter or its headers not found: the Python module is not built")
endif()
