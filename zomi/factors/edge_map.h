// Edge strength of a picture: the largest response of the eight Kirsch compass masks.
#pragma once

#include "planes/plane.h"

class Engine;

// New double Plane holding, at every interior pixel of the 1-byte picture, 8 T - 3 S with T the
// largest sum of three ring-consecutive neighbours and S the sum of all eight; the border is 0.
Plane edge_magnitude_map(Plane picture, int width, int height);

// Writes the edge magnitudes of the picture's interior pixels into `edges` (a double plane whose
// border is 0), rows spread over the engine's workers.
void fill_edge_map(Engine& engine, Plane picture, Plane edges, int width, int height);
