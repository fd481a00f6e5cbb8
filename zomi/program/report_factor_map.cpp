// Factor-map diagnostics: the range line on standard error and the stretched map picture.
#include "program/report_factor_map.h"

#include <cmath>
#include <cstdio>

#include "messages.h"
#include "program/staged_images.h"
#include "program/settings.h"

namespace {

constexpr int file_name_capacity = 1024;   // characters, the terminating zero included
constexpr int range_line_debug_level = 1;  // the range line is printed above this level

}  // namespace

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
