// Edge strength of a picture: the largest response of the eight Kirsch compass masks.
#pragma once

#include "planes/plane.h"

// New double Plane holding, at every interior pixel of the 1-byte picture, 8 T - 3 S with T the
// largest sum of three ring-consecutive neighbours and S the sum of all eight; the border is 0.
Plane edge_magnitude_map(Plane picture, int width, int height);
