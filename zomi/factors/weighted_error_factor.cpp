// Factor 1: energy of the low-pass weighted error R - C, relative to the energy of the reference.
#include "factors/distortion_factors.h"
#include "factors/weighting_filters.h"

double weighted_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height) {
    double reference_energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const unsigned char* ref = byte_row(reference, r);
        const unsigned char* cod = byte_row(coded, r);
        double* e = double_row(error, r);
        for (int c = 0; c < width; ++c) {
            const double ref_value = ref[c];
            e[c] = ref_value - static_cast<double>(cod[c]);
            reference_energy = reference_energy + ref_value * ref_value;
        }
    }

    apply_lowpass_weighting(error, width, height, viewing_distance);

    double error_energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* e = double_row(error, r);
        double* m = double_row(map, r);
        for (int c = 0; c < width; ++c) {
            m[c] = e[c] * e[c];
            error_energy = error_energy + m[c];
        }
    }

    // A reference of zeros has no energy to compare with: the factor is then 0.
    if (reference_energy == 0.0) return 0.0;
    return error_energy / reference_energy;
}
