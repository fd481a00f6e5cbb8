// An RGB picture to draw on: grey pictures, coloured factor maps, filled boxes, colour bars and
// text in the built-in font.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "map_scale.h"
#include "output/colour_map.h"

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top first

    Canvas(int w, int h, Rgb background);
    void fill(int x, int y, int w, int h, Rgb colour);  // clipped to the canvas
    void put(int x, int y, Rgb colour);                  // ignored outside the canvas
};

// The levels (scale_level) of a map of `count` doubles.
std::vector<std::uint8_t> map_levels(const double* map, std::size_t count, const MapScale& scale);

// The colour of one map level drawn alone, or over a reference pixel `grey` (the colour blended
// with the grey by the level itself, so that where the map is zero the picture shows through).
Rgb level_colour(std::uint8_t level, bool overlay, std::uint8_t grey);

// Draws a grey picture with its top left corner at (x, y).
void draw_grey(Canvas& canvas, int x, int y, const std::uint8_t* grey, int width, int height);

// Draws map levels as colours at (x, y); with `reference` not null, over that grey picture.
void draw_levels(Canvas& canvas, int x, int y, const std::uint8_t* levels, const std::uint8_t* reference, int width,
                 int height);

// Draws `text` in the built-in font with its top left corner at (x, y), each font pixel a
// scale x scale square. Characters the font lacks are left blank.
void draw_text(Canvas& canvas, int x, int y, std::string_view text, Rgb colour, int scale);

// A horizontal colour bar of w x h at (x, y), dark end on the left, with the scale's labels
// under it (centred on their ticks, kept inside the bar's width); returns the height used.
int draw_colour_bar(Canvas& canvas, int x, int y, int w, int h, const MapScale& scale, Rgb ink, int text_scale);

// Where draw_colour_bar puts label i (0 to scale_tick_count - 1): its left edge and top.
struct LabelPlace {
    int x;
    int y;
};
LabelPlace colour_bar_label_place(int x, int y, int w, int h, std::string_view label, int i, int text_scale);
