// A factor map's range and its stretch to 8-bit pixels, as the map files hold it.
#pragma once

#include "planes/plane.h"

// Smallest and largest element of a double Plane.
struct MapRange {
    double minimum;
    double maximum;
};

// The range of the map, scanning rows then columns from the element at (0, 0).
MapRange factor_map_range(Plane map, int width, int height);

// Writes `width` elements of a map row stretched linearly so that the range's minimum is 0 and
// its maximum 255; a range whose ends are equal gives 0.
void stretch_factor_row(const double* in, unsigned char* out, int width, MapRange range);

// New 1-byte Plane (from the default store) with the whole map stretched as above.
Plane stretch_factor_map(Plane map, int width, int height, MapRange range);
