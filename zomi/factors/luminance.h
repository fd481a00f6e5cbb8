// The luminance non-linearity applied to pixel values before the band-pass weighting.
#pragma once

// x to the power y, with 0 for a base of 0 (also when y is 0) and 1 for an exponent of 0.
double guarded_pow(double x, double y);

// Maps a pixel value 0..255 onto a perceptually more uniform scale: (772.4105847 v)^(1/2.2).
double luminance_nonlinearity(double value);
