// Moves one part of a tile's whole lines between the array and the tile: lines[w * n + j] to or
// from tile[j * width + w]. Pure moves, so every path gives the same bits.
#pragma once

#include <cstddef>

namespace tile_staging {

using Count = std::ptrdiff_t;

// The move in the widest registers the processor has (4 x 4 blocks), chosen once per process.
void transpose_lines(Count n, Count width, double* lines, double* tile, bool to_tile);
void transpose_lines(Count n, Count width, float* lines, float* tile, bool to_tile);

// The same one element at a time (the fallback, and the reference of the tests).
void transpose_lines_scalar(Count n, Count width, double* lines, double* tile, bool to_tile);
void transpose_lines_scalar(Count n, Count width, float* lines, float* tile, bool to_tile);

}  // namespace tile_staging
