// Factor 1: energy of the low-pass weighted error R - C, relative to the energy of the reference.
#include "engine/engine.h"
#include "factors/distortion_factors.h"
#include "factors/factor_rows.h"
#include "factors/weighting_filters.h"

double reference_energy(Plane reference, int width, int height) {
    double energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const unsigned char* ref = byte_row(reference, r);
        for (int c = 0; c < width; ++c) {
            const double ref_value = ref[c];
            energy = energy + ref_value * ref_value;
        }
    }
    return energy;
}

double weighted_error_factor(Engine& engine, SizeWork& work, Plane reference, Plane coded, double energy) {
    const int width = work.width;
    const int height = work.height;
    Plane error = work.error;
    for_row_bands(engine, height, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const unsigned char* ref = byte_row(reference, r);
            const unsigned char* cod = byte_row(coded, r);
            double* e = double_row(error, r);
            for (int c = 0; c < width; ++c) e[c] = static_cast<double>(ref[c]) - static_cast<double>(cod[c]);
        }
    });

    apply_lowpass_weighting(engine, error, work.imaginary, work.lowpass, width, height, viewing_distance);

    // The sum runs in pixel order whatever the threads; the map, when asked for, gets the squares.
    double error_energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* e = double_row(error, r);
        if (work.map != nullptr) {
            double* m = double_row(work.map, r);
            for (int c = 0; c < width; ++c) {
                m[c] = e[c] * e[c];
                error_energy = error_energy + m[c];
            }
        } else {
            for (int c = 0; c < width; ++c) error_energy = error_energy + e[c] * e[c];
        }
    }
    engine.check_stop();

    // A reference of zeros has no energy to compare with: the factor is then 0.
    if (energy == 0.0) return 0.0;
    return error_energy / energy;
}

double weighted_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height) {
    return with_caller_planes(error, map, width, height, [&](Engine& engine, SizeWork& work) {
        return weighted_error_factor(engine, work, reference, coded, reference_energy(reference, width, height));
    });
}
