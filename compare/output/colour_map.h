// A perceptually uniform colour map (dark blue through green to yellow), from ten evenly spaced
// colours with linear interpolation between them.
#pragma once

#include <array>
#include <cstdint>

using Rgb = std::array<std::uint8_t, 3>;

// The colour of an 8-bit map value: 0 is the darkest, 255 the brightest.
Rgb map_colour(std::uint8_t value);
