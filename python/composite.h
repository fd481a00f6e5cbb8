// zomi.composite(): the composite picture of a pair, as zomi-compare --composite draws it, as a
// numpy array for notebooks.
#pragma once

#include <pybind11/pybind11.h>

namespace zomi_python {

// Adds composite() to the module.
void register_composite(pybind11::module_& module);

}  // namespace zomi_python
