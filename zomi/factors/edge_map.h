// Edge strength of a picture: the largest response of the eight Kirsch compass masks.
#pragma once

#include "planes/plane.h"

class Engine;

// Bytes per element of an edge map. The magnitudes are whole numbers from 0 to 3825 (5 T - 3 (S
// - T) is at most 5 T, and T is at least the mean of the eight window sums, 3 S / 8), held
// exactly in 16 bits.
inline constexpr int edge_map_element_size = 2;

// New Plane of uint16 values holding, at every interior pixel of the 1-byte picture, 8 T - 3 S
// with T the largest sum of three ring-consecutive neighbours and S the sum of all eight; the
// border is 0.
Plane edge_magnitude_map(Plane picture, int width, int height);

// Writes the edge magnitudes of the picture's interior pixels into `edges` (a uint16 plane whose
// border is 0), rows spread over the engine's workers.
void fill_edge_map(Engine& engine, Plane picture, Plane edges, int width, int height);
