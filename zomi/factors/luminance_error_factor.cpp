// Factor 2: energy of the visible band-pass weighted luminance error, relative to the luminance
// energy of the reference. Leaves that weighted error in the error plane for factors 3 to 5.
#include <cmath>

#include "factors/distortion_factors.h"
#include "factors/luminance.h"
#include "factors/weighting_filters.h"

namespace {

// Weighted luminance errors of smaller magnitude are invisible and count nothing.
constexpr double visibility_threshold = 1.0;

constexpr int pixel_values = 256;

}  // namespace

double visible_error_energy(Plane error, Plane map, int width, int height) {
    double energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* e = double_row(error, r);
        double* m = double_row(map, r);
        for (int c = 0; c < width; ++c) {
            m[c] = std::fabs(e[c]) >= visibility_threshold ? e[c] * e[c] : 0.0;
            energy = energy + m[c];
        }
    }
    return energy;
}

double luminance_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height) {
    // The non-linearity of each of the 256 pixel values, from the same calls a per-pixel
    // evaluation would make.
    double luminance_of[pixel_values];
    for (int value = 0; value < pixel_values; ++value) luminance_of[value] = luminance_nonlinearity(value);

    double reference_energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const unsigned char* ref = byte_row(reference, r);
        const unsigned char* cod = byte_row(coded, r);
        double* e = double_row(error, r);
        for (int c = 0; c < width; ++c) {
            const double a = luminance_of[ref[c]];
            const double b = luminance_of[cod[c]];
            e[c] = a - b;
            reference_energy = reference_energy + a * a;
        }
    }

    apply_bandpass_weighting(error, width, height, viewing_distance);
    const double error_energy = visible_error_energy(error, map, width, height);

    // A reference of zeros maps to zero luminance everywhere: the factor is then 0.
    if (reference_energy == 0.0) return 0.0;
    return error_energy / reference_energy;
}
