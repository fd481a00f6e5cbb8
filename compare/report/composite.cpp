// Lays out and draws the composite picture of a pair.
#include "composite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bitmap_font.h"

namespace {

// Places two pictures, five maps and a text cell in a grid of four columns and two rows and paints
// them on one canvas. composite_layout fixes the positions from the picture size alone;
// render_composite takes the same tile scale, resamples each plane to the tile and draws at those
// positions. The maps' scales are either fixed per factor or stretched to each map's own range.
// Width and height must be at least 1, since the tile scale divides by the width and the stretch
// reads a map's first value.
constexpr Rgb background = {0xFF, 0xFF, 0xFF};
constexpr Rgb ink = {0x20, 0x20, 0x20};
constexpr Rgb warning_ink = {0xC0, 0x10, 0x10};
constexpr int margin = 10;
constexpr int columns = 4;
constexpr int smallest_tile = 200;  // narrower pictures are enlarged by a whole factor
constexpr int largest_tile = 640;   // wider ones shrunk by a whole factor
constexpr int bar_height_pixels = 10;
constexpr int wide_text_tile = 400;

// Picture scale as a whole factor: up > 1 enlarges, down > 1 shrinks.
struct TileScale {
    int up = 1;
    int down = 1;
};

// Rounds the factor up, so a small picture reaches at least 200 pixels and a large one stays
// within 640: width 90 gives (200 + 89) / 90 = 3 and a 270 pixel tile, width 1920 gives (1920 +
// 639) / 640 = 3 and a 640 pixel tile. The height has no say and follows by the same factor.
TileScale tile_scale(int width) {
    TileScale s;
    if (width < smallest_tile) s.up = (smallest_tile + width - 1) / width;
    if (width > largest_tile) s.down = (width + largest_tile - 1) / largest_tile;
    return s;
}

// A plane resampled to the tile: each tile pixel the mean of its source box (shrinking) or a
// copy of its source pixel (enlarging).
std::vector<std::uint8_t> resample(const std::uint8_t* plane, int width, int height, TileScale s, int tw, int th) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
    for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c) {
            if (s.down == 1) {
                out[static_cast<std::size_t>(r) * tw + c] = plane[static_cast<std::size_t>(r / s.up) * width + c / s.up];
                continue;
            }
            int sum = 0, n = 0;
            // Boxes at the right and bottom edges may be cut short; dividing by the pixels really
            // counted keeps them from darkening. With width 641 halved, the last of 321 columns
            // averages a single source column.
            for (int i = r * s.down; i < (r + 1) * s.down && i < height; ++i)
                for (int j = c * s.down; j < (c + 1) * s.down && j < width; ++j) {
                    sum += plane[static_cast<std::size_t>(i) * width + j];
                    ++n;
                }
            out[static_cast<std::size_t>(r) * tw + c] = static_cast<std::uint8_t>(n > 0 ? (sum + n / 2) / n : 0);
        }
    return out;
}

std::string number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::array<MapScale, ZOMI_FACTOR_COUNT> composite_scales(const CompositeInput& input) {
    std::array<MapScale, ZOMI_FACTOR_COUNT> scales{};
    const std::size_t count = static_cast<std::size_t>(input.width) * static_cast<std::size_t>(input.height);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        if (input.mode == ScaleMode::fixed) {
            scales[k] = fixed_scale(k + 1);
            continue;
        }
        const double* map = input.maps[k];
        // Seeded from the first value, not from zero, so a map that never touches zero still gets
        // its true minimum and maximum.
        double minimum = map[0], maximum = map[0];
        for (std::size_t i = 1; i < count; ++i) {
            minimum = std::min(minimum, map[i]);
            maximum = std::max(maximum, map[i]);
        }
        scales[k] = stretch_scale(minimum, maximum);
    }
    return scales;
}

CompositeLayout composite_layout(int width, int height) {
    CompositeLayout layout;
    const TileScale s = tile_scale(width);
    // Rounding up gives the partial box at the edge a tile pixel of its own; resample relies on
    // these sizes to stay inside the plane.
    layout.tile_width = s.down > 1 ? (width + s.down - 1) / s.down : width * s.up;
    layout.tile_height = s.down > 1 ? (height + s.down - 1) / s.down : height * s.up;
    layout.text_scale = layout.tile_width >= wide_text_tile ? 2 : 1;
    const int line = (glyph_height + 5) * layout.text_scale;
    layout.bar_width = layout.tile_width;
    layout.bar_height = bar_height_pixels * layout.text_scale;
    // Bar, its ticks and gap (6 pixels) and its labels.
    const int bar_block = 6 + layout.bar_height + 6 + glyph_height * layout.text_scale;
    const int cell_width = layout.tile_width + margin;
    // bar_block is the space draw_colour_bar uses plus the 6 pixels above the bar. Its second 6
    // equals tick_length plus bar_label_gap in canvas.cpp, so a change there must be made here
    // too, or the labels run into the next row.
    const int cell_height = line + layout.tile_height + bar_block + margin;
    for (int t = 0; t < 7; ++t) {
        const int cell = t;  // reference, coded, f1, f2 on the first row; f3, f4, f5 and the score cell below
        layout.tile_x[t] = margin + (cell % columns) * cell_width;
        // This is the top of the picture itself; its title goes one line higher, at tile_y - line.
        // Tile 6 (map 5) falls in column 2 of the second row, which leaves column 3 for the score.
        layout.tile_y[t] = margin + (cell / columns) * cell_height + line;
        if (t >= 2) {
            layout.bar_x[t - 2] = layout.tile_x[t];
            layout.bar_y[t - 2] = layout.tile_y[t] + layout.tile_height + 6;
        }
    }
    layout.width = margin + columns * cell_width;
    layout.height = margin + 2 * cell_height;
    return layout;
}

Canvas render_composite(const CompositeInput& input) {
    const CompositeLayout layout = composite_layout(input.width, input.height);
    const TileScale s = tile_scale(input.width);
    const int tw = layout.tile_width, th = layout.tile_height, ts = layout.text_scale;
    const int line = (glyph_height + 5) * ts;
    Canvas canvas(layout.width, layout.height, background);
    const std::vector<std::uint8_t> reference = resample(input.reference, input.width, input.height, s, tw, th);
    const std::vector<std::uint8_t> coded = resample(input.coded, input.width, input.height, s, tw, th);

    draw_text(canvas, layout.tile_x[0], layout.tile_y[0] - line, "REFERENCE", ink, ts);
    draw_grey(canvas, layout.tile_x[0], layout.tile_y[0], reference.data(), tw, th);
    draw_text(canvas, layout.tile_x[1], layout.tile_y[1] - line, "CODED", ink, ts);
    draw_grey(canvas, layout.tile_x[1], layout.tile_y[1], coded.data(), tw, th);

    const std::array<MapScale, ZOMI_FACTOR_COUNT> scales = composite_scales(input);
    const std::size_t count = static_cast<std::size_t>(input.width) * static_cast<std::size_t>(input.height);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Levels are taken at full size and averaged afterwards, so a shrunken tile shows mean
        // levels, not the level of the mean value.
        const std::vector<std::uint8_t> levels = map_levels(input.maps[k], count, scales[k]);
        const std::vector<std::uint8_t> tile = resample(levels.data(), input.width, input.height, s, tw, th);
        const bool out = (input.out_of_range >> k) & 1u;
        char title[96];
        std::snprintf(title, sizeof title, "F%d %.6g W %.4g%s", k + 1, input.factors[k], input.weighted[k], out ? " !" : "");
        draw_text(canvas, layout.tile_x[k + 2], layout.tile_y[k + 2] - line, title, out ? warning_ink : ink, ts);
        draw_levels(canvas, layout.tile_x[k + 2], layout.tile_y[k + 2], tile.data(), input.overlay ? reference.data() : nullptr,
                    tw, th);
        draw_colour_bar(canvas, layout.bar_x[k], layout.bar_y[k], layout.bar_width, layout.bar_height, scales[k], ink, ts);
    }

    // The score cell, right of map 5.
    const int x = margin + 3 * (tw + margin);
    int y = layout.tile_y[6];
    draw_text(canvas, x, y, number("ZOMI %.8f", input.score), ink, 2 * ts);
    // The score is drawn at twice the text size, 14 * ts pixels high, so it needs two lines of 12
    // * ts.
    y += 2 * line;
    draw_text(canvas, x, y, input.mode == ScaleMode::fixed ? "FIXED SCALES" : "STRETCHED SCALES", ink, ts);
    y += line;
    if (input.overlay) {
        draw_text(canvas, x, y, "OVER THE REFERENCE", ink, ts);
        y += line;
    }
    if (input.out_of_range != 0) {
        draw_text(canvas, x, y, "! OUT OF DESIGN RANGE", warning_ink, ts);
        y += line;
    }
    // Comes last and moves up when the optional lines are absent. Nothing is wrapped: a long
    // caption is cut off at the canvas edge.
    if (!input.caption.empty()) draw_text(canvas, x, y, input.caption, ink, ts);
    return canvas;
}
