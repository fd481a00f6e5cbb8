// One call of the library with the interpreter lock released, its failures raised as Python
// exceptions.
#pragma once

#include <pybind11/pybind11.h>

#include "picture_argument.h"
#include "result.h"

namespace zomi_python {

// The block size given from Python as a C int: ValueError below 1; sizes beyond the int range
// become its largest value, which means the same (no block boundary inside any picture).
int block_size_argument(const pybind11::int_& given);

// Scores the described pair, filling the maps whose pointers are not null (each height * width
// doubles, packed rows). Releases the interpreter lock for the library's work. A failure raises:
// MemoryError for memory, ValueError for arguments the library refuses, RuntimeError otherwise,
// each with the library's message.
Result score_pair(const PictureArgument& reference, const PictureArgument& coded, int block_size,
                  const std::array<double*, ZOMI_FACTOR_COUNT>& maps);

}  // namespace zomi_python
