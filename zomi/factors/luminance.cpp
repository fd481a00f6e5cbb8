#include "factors/luminance.h"

#include <cmath>

namespace {

// Close to 255^1.2, so that 255 maps to (just below) 255; kept exactly at this value.
constexpr double luminance_multiplier = 772.4105847;
// The double nearest 1 / 2.2.
constexpr double luminance_exponent = 0.45454545454545453;

}  // namespace

double guarded_pow(double x, double y) {
    if (x == 0.0) return 0.0;
    if (y == 0.0) return 1.0;
    return std::pow(x, y);
}

double luminance_nonlinearity(double value) {
    return guarded_pow(value * luminance_multiplier, luminance_exponent);
}
