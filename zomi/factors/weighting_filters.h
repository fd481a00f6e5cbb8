// Frequency weighting of a picture-sized plane of doubles, in place, through the 2-D DFT.
#pragma once

#include "planes/plane.h"

// Replaces the plane by its low-pass (contrast-sensitivity) weighted version.
void apply_lowpass_weighting(Plane plane, int width, int height, double viewing_distance);

// Replaces the plane by its band-pass weighted version with the orientation term.
void apply_bandpass_weighting(Plane plane, int width, int height, double viewing_distance);
