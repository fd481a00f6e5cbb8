// The composite picture of one scored pair (or one frame): the reference, the coded picture and
// the five factor maps, each map with its colour bar, its factor and weighted value printed above
// it, and the score, all on one canvas.
#pragma once

#include <array>
#include <string>

#include "canvas.h"
#include "map_scale.h"
#include "zomi.h"

struct CompositeInput {
    const std::uint8_t* reference = nullptr;  // width x height grey, packed
    const std::uint8_t* coded = nullptr;
    std::array<const double*, ZOMI_FACTOR_COUNT> maps{};  // width x height each, factor 1 first
    int width = 0;
    int height = 0;
    double factors[ZOMI_FACTOR_COUNT] = {};
    double weighted[ZOMI_FACTOR_COUNT] = {};
    double score = 0.0;
    unsigned out_of_range = 0;  // bit k-1: weighted factor k outside its design range
    ScaleMode mode = ScaleMode::fixed;
    bool overlay = false;       // maps drawn over the reference in grey
    std::string caption;        // printed in the score cell (a frame number, a file name)
};

// The scale each map is drawn on: the factor's fixed scale, or its map's own range.
std::array<MapScale, ZOMI_FACTOR_COUNT> composite_scales(const CompositeInput& input);

// Where the parts of a composite lie, for the picture's readers and its tests.
struct CompositeLayout {
    int tile_width = 0;      // a picture as drawn
    int tile_height = 0;
    int text_scale = 1;      // font pixel size
    std::array<int, 7> tile_x{};   // reference, coded, maps 1 to 5
    std::array<int, 7> tile_y{};
    std::array<int, 5> bar_x{};    // the colour bar under map k
    std::array<int, 5> bar_y{};
    int bar_width = 0;
    int bar_height = 0;
    int width = 0;           // the whole canvas
    int height = 0;
};

// The layout of a composite for pictures of width x height.
CompositeLayout composite_layout(int width, int height);

// Draws the composite.
Canvas render_composite(const CompositeInput& input);
