// Factor-map diagnostics: the range line on standard error and the stretched map picture.
#include "program/report_factor_map.h"

#include <cmath>
#include <cstdio>

#include "messages.h"
#include "program/staged_images.h"
#include "program/settings.h"

namespace {

constexpr int file_name_capacity = 1024;   // characters, the terminating zero included
constexpr double largest_pixel = 255.0;
constexpr int range_line_debug_level = 1;  // the range line is printed above this level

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

Plane stretch_factor_map(Plane map, int width, int height, MapRange range) {
    Plane picture = alloc_plane(width, height, 1);
    if (range.maximum == range.minimum) return picture;   // nothing to stretch: all 0

    const double scale = largest_pixel / (range.maximum - range.minimum);
    const double offset = -range.minimum * scale;
    for (int i = 0; i < height; ++i) {
        const double* in = double_row(map, i);
        unsigned char* out = byte_row(picture, i);
        for (int j = 0; j < width; ++j) {
            out[j] = to_pixel(scale * in[j] + offset + 0.5);
        }
    }
    return picture;
}

void report_factor_map(const char* name, Plane map, int width, int height) {
    // Without a range line and without a file the range is not needed: no pass over the map.
    const bool range_line = debug_level > range_line_debug_level;
    if (!range_line && output_prefix == nullptr) return;

    const MapRange range = factor_map_range(map, width, height);
    if (range_line) {
        std::fprintf(stderr, "%s: [%f,%f]\n", name, range.minimum, range.maximum);
    }
    if (output_prefix == nullptr) return;

    char file_name[file_name_capacity];
    const int length = std::snprintf(file_name, sizeof file_name, "%s.%s", output_prefix, name);
    if (length < 0 || length >= file_name_capacity) {
        fatal(msg::name_too_long, name, file_name_capacity - 1);
    }

    Plane picture = stretch_factor_map(map, width, height, range);
    stage_image(picture, width, height, file_name);
    free_plane(picture);
}
