// Drawing on an RGB canvas.
#include "canvas.h"

#include <cstring>

#include "bitmap_font.h"

namespace {

// Paints grey pictures, factor maps, text and colour bars into one packed RGB buffer. A map first
// becomes 8-bit levels through its scale, and the levels then become colours, alone or blended
// over a reference picture. The drawing functions all end in fill or put, which do the clipping,
// so a caller may place things partly or wholly outside the canvas. Later drawing overwrites
// earlier drawing.
constexpr int channels = 3;
constexpr int bar_label_gap = 3;  // pixels between the bar and its labels
constexpr int tick_length = 3;

}  // namespace

Canvas::Canvas(int w, int h, Rgb background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * channels) {
    fill(0, 0, w, h, background);
}

void Canvas::fill(int x, int y, int w, int h, Rgb colour) {
    // The end is measured from the unclipped start, so a box hanging over the edge loses just its
    // outside part: y = -2 with h = 5 paints rows 0 to 2.
    for (int r = y < 0 ? 0 : y; r < y + h && r < height; ++r)
        for (int c = x < 0 ? 0 : x; c < x + w && c < width; ++c)
            std::memcpy(&rgb[(static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)) * channels],
                        colour.data(), channels);
}

void Canvas::put(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::memcpy(&rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * channels],
                colour.data(), channels);
}

std::vector<std::uint8_t> map_levels(const double* map, std::size_t count, const MapScale& scale) {
    std::vector<std::uint8_t> levels(count);
    for (std::size_t i = 0; i < count; ++i) levels[i] = scale_level(scale, map[i]);
    return levels;
}

Rgb level_colour(std::uint8_t level, bool overlay, std::uint8_t grey) {
    const Rgb colour = map_colour(level);
    if (!overlay) return colour;
    Rgb blended{};
    // Rounded mean weighted by the level; 127 is half of 255. Colour 200 at level 51 over grey 100
    // gives (10200 + 20400 + 127) / 255 = 120; level 0 gives the grey itself, level 255 the pure
    // colour.
    for (int c = 0; c < channels; ++c)
        blended[c] = static_cast<std::uint8_t>((colour[c] * level + grey * (255 - level) + 127) / 255);
    return blended;
}

void draw_grey(Canvas& canvas, int x, int y, const std::uint8_t* grey, int width, int height) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const std::uint8_t v = grey[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)];
            canvas.put(x + c, y + r, {v, v, v});
        }
}

void draw_levels(Canvas& canvas, int x, int y, const std::uint8_t* levels, const std::uint8_t* reference, int width,
                 int height) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c);
            canvas.put(x + c, y + r, level_colour(levels[i], reference != nullptr, reference != nullptr ? reference[i] : 0));
        }
}

void draw_text(Canvas& canvas, int x, int y, std::string_view text, Rgb colour, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        GlyphRows rows{};
        // The position comes from the index, so a skipped character leaves a gap one advance wide.
        if (!glyph_of(text[i], rows)) continue;
        const int left = x + static_cast<int>(i) * glyph_advance * scale;
        for (int r = 0; r < glyph_height; ++r)
            for (int c = 0; c < glyph_width; ++c)
                if ((rows[static_cast<std::size_t>(r)] >> (glyph_width - 1 - c)) & 1u)
                    canvas.fill(left + c * scale, y + r * scale, scale, scale, colour);
    }
}

LabelPlace colour_bar_label_place(int x, int y, int w, int h, std::string_view label, int i, int text_scale) {
    const int tick = x + (w - 1) * i / (scale_tick_count - 1);
    const int width = text_width(label, text_scale);
    int left = tick - width / 2;
    if (left < x) left = x;
    // Tested last, so a label wider than the bar ends at its right edge and sticks out on the
    // left. With x = 10, w = 200 and a 30 pixel label, the last tick is at 209 and left moves from
    // 194 to 180.
    if (left + width > x + w) left = x + w - width;
    return {left, y + h + tick_length + bar_label_gap};
}

int draw_colour_bar(Canvas& canvas, int x, int y, int w, int h, const MapScale& scale, Rgb ink, int text_scale) {
    for (int c = 0; c < w; ++c) {
        // Spreads 0 to 255 over the columns with rounding, so both end colours appear; a bar one
        // column wide would divide by zero and takes level 0 instead.
        const std::uint8_t level = static_cast<std::uint8_t>(w > 1 ? (c * 255 + (w - 1) / 2) / (w - 1) : 0);
        canvas.fill(x + c, y, 1, h, map_colour(level));
    }
    const std::vector<std::string> labels = scale_labels(scale);
    for (int i = 0; i < scale_tick_count; ++i) {
        // Same formula as in colour_bar_label_place; the two must change together, or labels drift
        // from their ticks.
        const int tick = x + (w - 1) * i / (scale_tick_count - 1);
        canvas.fill(tick, y + h, 1, tick_length, ink);
        const LabelPlace place = colour_bar_label_place(x, y, w, h, labels[static_cast<std::size_t>(i)], i, text_scale);
        draw_text(canvas, place.x, place.y, labels[static_cast<std::size_t>(i)], ink, text_scale);
    }
    return h + tick_length + bar_label_gap + glyph_height * text_scale;
}
