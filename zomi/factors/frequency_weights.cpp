// Frequency coordinates of the transform samples and the low-pass and band-pass weights.
#include "factors/frequency_weights.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degrees_per_turn = 360.0;  // the picture subtends (360 / pi) atan(1 / 2x) degrees
constexpr double lowpass_corner = 5.56;                   // cycles per degree where the low-pass weight is 1/2
constexpr double bandpass_unit = 30.0;                    // s = f * pi / 30
constexpr double orientation_centre = 11.1294;            // cycles per degree
constexpr double orientation_steepness = 8.0;
constexpr double bandpass_peak = 0.811265;                // largest value of 1.5 exp(-t/2) - exp(-2t)

}  // namespace

int frequency_index(int index, int length) {
    return index < length / 2 ? index : length - index;
}

double radial_frequency(int u, int v) {
    const int squared = u * u + v * v;
    return std::sqrt(static_cast<double>(squared));
}

double cycles_per_degree_factor(double viewing_distance) {
    return pi / (degrees_per_turn * std::atan(1.0 / (2.0 * viewing_distance)));
}

double lowpass_weight(int u, int v, double k) {
    const double e = radial_frequency(u, v) * k / lowpass_corner;
    return 1.0 / (e * e + 1.0);
}

BandpassConstants bandpass_constants(double viewing_distance) {
    BandpassConstants constants;
    constants.k = cycles_per_degree_factor(viewing_distance);
    constants.m = constants.k * pi / bandpass_unit;
    constants.s0 = orientation_centre * pi / bandpass_unit;
    return constants;
}

BandpassRadial bandpass_radial(int u, int v, const BandpassConstants& constants) {
    const double s = radial_frequency(u, v) * constants.m;
    const double t = (2.0 * s) * (2.0 * s);
    BandpassRadial radial;
    radial.e = std::exp(orientation_steepness * (s - constants.s0));
    radial.d = (1.5 * std::exp(-t / 2.0) - std::exp(-2.0 * t)) / bandpass_peak;
    return radial;
}

double bandpass_weight_from(const BandpassRadial& radial, int u, int v) {
    const double c = (u == 0 && v == 0) ? 1.0 : std::cos(2.0 * std::atan2(static_cast<double>(v), static_cast<double>(u)));
    const double c4 = c * c * c * c;
    // Above about 12,200 cycles per picture exp(8 (s - s0)) overflows; the quotient's limit
    // there is D c^4 (and D is +0 that far up), where the formula itself would give 0 * inf / inf.
    if (std::isinf(radial.e)) return radial.d * c4;
    return radial.d * (1.0 + radial.e * c4) / (1.0 + radial.e);
}

double bandpass_weight(int u, int v, const BandpassConstants& constants) {
    return bandpass_weight_from(bandpass_radial(u, v, constants), u, v);
}
