// Factor 2: energy of the visible band-pass weighted luminance error, relative to the luminance
// energy of the reference. Leaves that weighted error in the error plane for factors 3 to 5.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "factors/distortion_factors.h"
#include "factors/factor_rows.h"
#include "factors/luminance.h"
#include "factors/weighting_filters.h"

namespace {

// Weighted luminance errors of smaller magnitude are invisible and count nothing.
constexpr double visibility_threshold = 1.0;

constexpr int pixel_values = 256;

// The non-linearity of each of the 256 pixel values, from the same calls a per-pixel
// evaluation would make.
std::array<double, pixel_values> luminance_table() {
    std::array<double, pixel_values> luminance_of{};
    for (int value = 0; value < pixel_values; ++value) luminance_of[value] = luminance_nonlinearity(value);
    return luminance_of;
}

// e * e where |e| >= 1, otherwise 0 (also for NaN): the product and +0 selected by a mask
// rather than by a branch, which would follow the noise of the error and be mispredicted
// about as often as taken. The value is that of the plain condition.
inline double visible_square(double e) {
    const std::uint64_t visible = std::fabs(e) >= visibility_threshold ? ~std::uint64_t{0} : 0;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(e * e) & visible);
}

}  // namespace

double visible_error_energy(Plane error, Plane map, int width, int height) {
    double energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* e = double_row(error, r);
        if (map != nullptr) {
            double* m = double_row(map, r);
            for (int c = 0; c < width; ++c) {
                m[c] = visible_square(e[c]);
                energy = energy + m[c];
            }
        } else {
            for (int c = 0; c < width; ++c) energy = energy + visible_square(e[c]);
        }
    }
    return energy;
}

double luminance_reference_energy(Plane reference, int width, int height) {
    const std::array<double, pixel_values> luminance_of = luminance_table();
    double energy = 0.0;
    for (int r = 0; r < height; ++r) {
        const unsigned char* ref = byte_row(reference, r);
        for (int c = 0; c < width; ++c) {
            const double a = luminance_of[ref[c]];
            energy = energy + a * a;
        }
    }
    return energy;
}

ReferenceEnergies reference_energies(Plane reference, int width, int height) {
    // Two independent sums in one pass, each in pixel order: the bits of the two separate passes.
    // The pixel energy is a sum of whole squares of at most 255^2: for fewer than 2^37 pixels
    // each of its partial sums in pixel order is a whole number below 2^37 * 255^2 < 2^53, which
    // a double holds exactly, so no addition of the double sum rounds and the sum in 64-bit
    // integers has its very value.
    // (Two double sums side by side are paired into one register by the compiler, which keeps
    // that register in memory: a store and a load in every step of both chains.)
    const std::array<double, pixel_values> luminance_of = luminance_table();
    std::int64_t pixels = 0;
    double luminances = 0.0;
    for (int r = 0; r < height; ++r) {
        const unsigned char* ref = byte_row(reference, r);
        for (int c = 0; c < width; ++c) {
            const int ref_value = ref[c];
            const double a = luminance_of[ref[c]];
            pixels += ref_value * ref_value;
            luminances = luminances + a * a;
        }
    }
    return ReferenceEnergies{static_cast<double>(pixels), luminances};
}

double luminance_error_factor(Engine& engine, SizeWork& work, Plane reference, Plane coded, double energy) {
    const int width = work.width;
    const int height = work.height;
    const std::array<double, pixel_values> luminance_of = luminance_table();
    for_row_bands(engine, height, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const unsigned char* ref = byte_row(reference, r);
            const unsigned char* cod = byte_row(coded, r);
            double* e = double_row(work.error, r);
            for (int c = 0; c < width; ++c) e[c] = luminance_of[ref[c]] - luminance_of[cod[c]];
        }
    });

    apply_bandpass_weighting(engine, work.error, work.imaginary, work.bandpass, width, height, viewing_distance);
    const double error_energy = visible_error_energy(work.error, work.map, width, height);
    engine.check_stop();

    // A reference of zeros maps to zero luminance everywhere: the factor is then 0.
    if (energy == 0.0) return 0.0;
    return error_energy / energy;
}

double luminance_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height) {
    return with_caller_planes(error, map, width, height, [&](Engine& engine, SizeWork& work) {
        return luminance_error_factor(engine, work, reference, coded, luminance_reference_energy(reference, width, height));
    });
}
