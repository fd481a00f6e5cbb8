// Frequency weighting of a picture-sized plane of doubles, in place, through the 2-D DFT.
#pragma once

#include "planes/plane.h"

class Engine;

// Replaces the plane by its low-pass (contrast-sensitivity) weighted version, on the engine's
// threads: `imaginary` is a plane of the size that it overwrites; `table` is the weight table of
// the size, made from the engine's store and filled when null, and kept there for later calls.
// A failing transform throws EngineFailure{transform_failed}; memory, std::bad_alloc.
void apply_lowpass_weighting(Engine& engine, Plane plane, Plane imaginary, Plane& table, int width, int height,
                             double viewing_distance);

// Replaces the plane by its band-pass weighted version with the orientation term, as above.
void apply_bandpass_weighting(Engine& engine, Plane plane, Plane imaginary, Plane& table, int width, int height,
                              double viewing_distance);

// The same on one thread, with an imaginary plane and a table of their own for this call.
void apply_lowpass_weighting(Plane plane, int width, int height, double viewing_distance);
void apply_bandpass_weighting(Plane plane, int width, int height, double viewing_distance);
