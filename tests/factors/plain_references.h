// The plain per-pixel versions of the factor stage's sped-up loops, kept as references: the
// program's versions must give the same bits.
#pragma once

#include "planes/plane.h"

// Factor 4 as the direct loop: per pixel and lag the clipped-window sums, i outer and j inner,
// the covariance, then |cov|^(1/4) added onto M in lag order; then the mean of |M|.
double plain_correlation_factor(Plane error, Plane map, int width, int height);

// The frequency weighting with one weight call per sample: forward transform, weight, inverse
// transform scaled by width * height. `bandpass` picks the weight; the viewing distance is 4.
void plain_frequency_weighting(Plane plane, int width, int height, bool bandpass);

// Factor 2 with the luminance non-linearity called for every pixel of both pictures.
double plain_luminance_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height);

// Factor 5 with the two contrast weights' exp called for every visited position.
double plain_edge_error_factor(Plane reference, Plane error, Plane edges, Plane map, int width, int height);
