// One frame scored again with its five factor maps kept, for the pictures that show them.
#pragma once

#include <cstdint>
#include <vector>

#include "composite.h"
#include "zomi.h"

struct FrameMaps {
    int width = 0;
    int height = 0;
    std::vector<double> maps[ZOMI_FACTOR_COUNT];              // factor k's map, as doubles
    std::vector<std::uint8_t> stretched[ZOMI_FACTOR_COUNT];   // the same stretched as zomi -f writes it
    zomi_result result{};
};

// Scores `coded` against `reference` (width x height, packed) with every map asked for.
zomi_status score_with_maps(const std::uint8_t* reference, const std::uint8_t* coded, int width, int height,
                            int block_size, FrameMaps& out);

// The composite input of a frame scored with its maps.
CompositeInput composite_input(const std::uint8_t* reference, const std::uint8_t* coded, const FrameMaps& maps,
                               ScaleMode mode, bool overlay);

// The lowest-scoring `count` frames (all when count is 0 or not below the number of scores), in
// frame order; equal scores are taken earlier frame first.
std::vector<std::size_t> lowest_frames(const std::vector<double>& scores, std::size_t count);
