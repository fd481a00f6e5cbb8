// Scoring one pair of planes (a grey picture, or a Cb or Cr plane) through libzomi, without maps.
#pragma once

#include <cstdint>

#include "pair_result.h"
#include "zomi.h"

// Scores `coded` against `reference` (width x height samples each, rows packed) with the
// default options at `block_size` into `plane`; false when libzomi fails, with its status in
// `status`.
bool score_plane(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height, int block_size,
                 PlaneScore& plane, zomi_status& status);
