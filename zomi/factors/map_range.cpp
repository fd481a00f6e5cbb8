// A factor map's range and its stretch to 8-bit pixels.
#include "factors/map_range.h"

namespace {

constexpr double largest_pixel = 255.0;

// Truncates a stretched value to a pixel; values outside 0..255 (only possible when the range is
// so narrow that the stretch overflows) are held at the nearer end, and not-a-number gives 0.
unsigned char to_pixel(double value) {
    if (!(value >= 0.0)) return 0;
    if (value >= largest_pixel) return static_cast<unsigned char>(largest_pixel);
    return static_cast<unsigned char>(static_cast<int>(value));
}

}  // namespace

MapRange factor_map_range(Plane map, int width, int height) {
    MapRange range{double_row(map, 0)[0], double_row(map, 0)[0]};
    for (int i = 0; i < height; ++i) {
        const double* row = double_row(map, i);
        for (int j = 0; j < width; ++j) {
            if (row[j] > range.maximum) {
                range.maximum = row[j];
            } else if (row[j] < range.minimum) {
                range.minimum = row[j];
            }
        }
    }
    return range;
}

void stretch_factor_row(const double* in, unsigned char* out, int width, MapRange range) {
    if (range.maximum == range.minimum) {   // nothing to stretch: all 0
        for (int j = 0; j < width; ++j) out[j] = 0;
        return;
    }
    const double scale = largest_pixel / (range.maximum - range.minimum);
    const double offset = -range.minimum * scale;
    for (int j = 0; j < width; ++j) {
        out[j] = to_pixel(scale * in[j] + offset + 0.5);
    }
}

Plane stretch_factor_map(Plane map, int width, int height, MapRange range) {
    Plane picture = alloc_plane(width, height, 1);
    for (int i = 0; i < height; ++i) stretch_factor_row(double_row(map, i), byte_row(picture, i), width, range);
    return picture;
}

