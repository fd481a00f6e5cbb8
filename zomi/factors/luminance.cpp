// The luminance non-linearity applied to pixel values before the band-pass weighting.
#include "factors/luminance.h"

#include <cmath>

namespace {

// Close to 255^1.2, so that 255 maps to (just below) 255; kept exactly at this value.
constexpr double luminance_multiplier = 772.4105847;
// The double nearest 1 / 2.2.
constexpr double luminance_exponent = 0.45454545454545453;

}  // namespace

double luminance_nonlinearity(double value) {
    return guarded_pow(value * luminance_multiplier, luminance_exponent);
}
