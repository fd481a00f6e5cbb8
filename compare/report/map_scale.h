// How a factor map's values become colours: a value range and a transfer. The fixed scale of each
// factor is one table, the same for every picture, so that two codings of one picture are drawn
// alike; the stretch to one map's own minimum and maximum is kept as the other choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScaleMode { fixed, stretch };

struct MapScale {
    double low = 0.0;    // the value drawn darkest
    double high = 1.0;   // the value drawn brightest (and everything above it)
    double power = 1.0;  // position along the bar = ((value - low) / (high - low)) ^ power
};

// The fixed scale of factor k (1 to 5).
MapScale fixed_scale(int factor);

// The scale of a map whose elements run from `minimum` to `maximum` (linear, that range).
MapScale stretch_scale(double minimum, double maximum);

// The 8-bit level (0 darkest, 255 brightest) of a map value; values outside the range are
// clipped and NaN is drawn as 0.
std::uint8_t scale_level(const MapScale& scale, double value);

// Number of values printed along a colour bar, evenly spaced along it from its dark end.
inline constexpr int scale_tick_count = 5;

// The map value at position t (0 to 1) along the bar.
double scale_value_at(const MapScale& scale, double t);

// The values printed on the bar, each as its label text, from the dark end.
std::vector<std::string> scale_labels(const MapScale& scale);
