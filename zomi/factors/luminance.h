// The luminance non-linearity applied to pixel values before the band-pass weighting.
#pragma once

#include <cmath>

// x to the power y, with 0 for a base of 0 (also when y is 0) and 1 for an exponent of 0.
// Inline, as factor 4 calls it twelve times per pixel.
inline double guarded_pow(double x, double y) {
    if (x == 0.0) return 0.0;
    if (y == 0.0) return 1.0;
    return std::pow(x, y);
}

// Maps a pixel value 0..255 onto a perceptually more uniform scale: (772.4105847 v)^(1/2.2).
double luminance_nonlinearity(double value);
