// The fixed scales of the five factor maps and the mapping of values to levels along a scale.
#include "map_scale.h"

#include <cmath>
#include <cstdio>

namespace {

// Upper ends of the fixed scales (the 99th percentile of the non-zero map values of the larger of
// the two sample pictures coded as JPEG at quality 10, rounded; the measurements are in the
// manual page). Maps 1 to 3 hold squared differences and are shown on a square-root scale, so
// that their colour follows the size of the error itself; maps 4 and 5 are linear.
struct FixedScale {
    double high;
    double power;
};
constexpr FixedScale fixed_scales[5] = {{400.0, 0.5}, {2000.0, 0.5}, {1600.0, 0.5}, {50.0, 1.0}, {80.0, 1.0}};

constexpr double top_level = 255.0;

}  // namespace

MapScale fixed_scale(int factor) {
    const FixedScale& fixed = fixed_scales[factor - 1];
    return {0.0, fixed.high, fixed.power};
}

MapScale stretch_scale(double minimum, double maximum) {
    if (!(maximum > minimum)) maximum = minimum + 1.0;  // a uniform map: every element at the dark end
    return {minimum, maximum, 1.0};
}

std::uint8_t scale_level(const MapScale& scale, double value) {
    double t = (value - scale.low) / (scale.high - scale.low);
    if (!(t > 0.0)) return 0;  // also NaN
    if (t >= 1.0) return 255;
    if (scale.power != 1.0) t = std::pow(t, scale.power);
    return static_cast<std::uint8_t>(t * top_level + 0.5);
}

double scale_value_at(const MapScale& scale, double t) {
    const double along = scale.power != 1.0 ? std::pow(t, 1.0 / scale.power) : t;
    return scale.low + along * (scale.high - scale.low);
}

std::vector<std::string> scale_labels(const MapScale& scale) {
    std::vector<std::string> labels;
    for (int i = 0; i < scale_tick_count; ++i) {
        const double value = scale_value_at(scale, static_cast<double>(i) / (scale_tick_count - 1));
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", value);
        labels.emplace_back(text);
    }
    return labels;
}
