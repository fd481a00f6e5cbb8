// Diagnostics of a factor map: its range on standard error and its picture in a file.
#pragma once

#include "planes/plane.h"

// Smallest and largest element of a double Plane.
struct MapRange {
    double minimum;
    double maximum;
};

// The range of the map, scanning rows then columns from the element at (0, 0).
MapRange factor_map_range(Plane map, int width, int height);

// New 1-byte Plane with the map stretched linearly so that its minimum is 0 and its maximum 255;
// a map whose elements are all equal gives a picture of 0.
Plane stretch_factor_map(Plane map, int width, int height, MapRange range);

// With debug_level above 1 prints "NAME: [min,max]"; with output_prefix set writes the stretched
// map to a temporary file that publish_staged_images() renames to "PREFIX.NAME", fatal if that
// name does not fit in the file-name buffer. Only reads the map.
void report_factor_map(const char* name, Plane map, int width, int height);
