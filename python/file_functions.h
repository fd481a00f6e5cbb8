// The module's file functions: pictures read by zomi-compare's own decoders, the grey rule on RGB
// arrays, and a pair of files scored as zomi-compare scores it.
#pragma once

#include <pybind11/pybind11.h>

namespace zomi_python {

// Adds read_picture, read_frames, to_grey and score_files to `module`.
void add_file_functions(pybind11::module_& module);

}  // namespace zomi_python
