// The heatmaps' colour map: ten stops from dark blue through green to yellow, interpolated.
#include "colour_map.h"

namespace {

constexpr int stop_count = 10;
constexpr Rgb stops[stop_count] = {
    {0x44, 0x01, 0x54}, {0x48, 0x28, 0x78}, {0x3E, 0x4A, 0x89}, {0x31, 0x68, 0x8E}, {0x26, 0x82, 0x8E},
    {0x1F, 0x9E, 0x89}, {0x35, 0xB7, 0x79}, {0x6D, 0xCD, 0x59}, {0xB4, 0xDE, 0x2C}, {0xFD, 0xE7, 0x25},
};
constexpr int largest_value = 255;

}  // namespace

Rgb map_colour(std::uint8_t value) {
    // Position along the stops in units of 1/255 of a stop interval: value * 9 / 255.
    const int scaled = value * (stop_count - 1);
    const int stop = scaled / largest_value;
    const int into = scaled % largest_value;
    if (stop >= stop_count - 1) return stops[stop_count - 1];
    Rgb colour{};
    for (int c = 0; c < 3; ++c) {
        const int from = stops[stop][c];
        const int to = stops[stop + 1][c];
        colour[c] = static_cast<std::uint8_t>(from + ((to - from) * into + (to > from ? largest_value / 2 : -largest_value / 2)) / largest_value);
    }
    return colour;
}
