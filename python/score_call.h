// One call of the library with the interpreter lock released, interruptible by Ctrl-C from the
// main thread, its failures raised as Python exceptions.
#pragma once

#include <array>

#include <pybind11/pybind11.h>

#include "picture_argument.h"
#include "result.h"

namespace zomi_python {

// The block size given from Python as a C int: ValueError below 1; sizes beyond the int range
// become its largest value, which means the same (no block boundary inside any picture).
int block_size_argument(const pybind11::int_& given);

// Scores the described pair on `engine` (null: a one-thread engine for this call alone), against
// the engine's held reference when `reference` is null, filling the maps whose pointers are not
// null (each height * width doubles, packed rows). Releases the interpreter lock for the
// library's work; called from the main thread, SIGINT (Ctrl-C) stops the library's work within
// a few hundredths of a second and what the interpreter's handler raises propagates. A
// failure raises: MemoryError for memory, ValueError for arguments the library refuses,
// RuntimeError otherwise, each with the library's message.
Result score_pair(zomi_engine* engine, const PictureArgument* reference, const PictureArgument& coded, int block_size,
                  const std::array<double*, ZOMI_FACTOR_COUNT>& maps);

// Copies `reference` into `engine` and computes what depends on it alone, as score_pair runs.
void set_reference(zomi_engine* engine, const PictureArgument& reference);

// Remembers the interpreter's main thread (called when the module is imported).
void note_main_thread();

}  // namespace zomi_python
