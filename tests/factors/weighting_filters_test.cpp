// The FFT-based weighting filters against a direct evaluation with a plain DFT.
#include <cmath>
#include <algorithm>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "factors/frequency_weights.h"
#include "factors/weighting_filters.h"
#include "plane_fixture.h"

namespace {

using Weight = std::function<double(int u, int v)>;

// Frequency of DFT index `index` of an axis of `length`: its distance from 0 or from `length`,
// except that the middle index of an odd length, (length - 1) / 2, stands for (length + 1) / 2.
int folded_frequency(int index, int length) {
    // The middle index of an odd length swaps frequencies with its neighbour: for length 15, index
    // 7 gives 8 while index 8 gives min(8, 7) = 7. A side of length 1 also lands here, so its only
    // index 0 has frequency 1, not 0.
    if (length % 2 == 1 && index == (length - 1) / 2) return (length + 1) / 2;
    return std::min(index, length - index);
}

// The weighting evaluated directly: X = sum x exp(+2 pi i (ri/H + cj/W)), weighted, transformed
// back with the opposite sign and divided by W H; the real part is kept.
std::vector<double> direct_weighting(const std::vector<double>& picture, int width, int height, const Weight& weight) {
    using Complex = std::complex<double>;
    const double two_pi = 2.0 * std::numbers::pi;
    std::vector<Complex> spectrum(picture.size());
    // Each output element sums over the whole picture, so the work grows with the square of the
    // sample count: 16 x 16 already takes 65536 terms each way. Keep the tested sizes small.
    for (int a = 0; a < height; ++a) {
        for (int b = 0; b < width; ++b) {
            Complex sum = 0.0;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    sum += picture[r * width + c] * std::polar(1.0, two_pi * (double(a) * r / height + double(b) * c / width));
            // The weight takes the horizontal frequency first, hence the column index b folded by
            // the width before the row index a folded by the height.
            spectrum[a * width + b] = sum * weight(folded_frequency(b, width), folded_frequency(a, height));
        }
    }
    std::vector<double> result(picture.size());
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            Complex sum = 0.0;
            for (int a = 0; a < height; ++a)
                for (int b = 0; b < width; ++b)
                    sum += spectrum[a * width + b] * std::polar(1.0, -two_pi * (double(a) * r / height + double(b) * c / width));
            // On odd sides index k and length - k fold to different frequencies (3 and 2 for
            // indices 2 and 3 of length 5), so the weighted spectrum can lose its symmetry and the
            // sum can have an imaginary part, which is dropped here.
            result[r * width + c] = sum.real() / (width * height);
        }
    }
    return result;
}

struct FilterCase {
    const char* name;
    void (*apply)(Plane, int, int, double);
    Weight weight;
};

std::vector<FilterCase> filter_cases() {
    // The 4.0 here and below must equal the last argument the tests pass to apply, or reference
    // and filter would use different weights. The lambdas capture by value because they outlive
    // this function.
    const double k = cycles_per_degree_factor(4.0);
    const BandpassConstants constants = bandpass_constants(4.0);
    return {
        {"low-pass", apply_lowpass_weighting, [k](int u, int v) { return lowpass_weight(u, v, k); }},
        {"band-pass", apply_bandpass_weighting, [constants](int u, int v) { return bandpass_weight(u, v, constants); }},
    };
}

TEST(WeightingFilters, AgreeWithADirectDft) {
    struct Size { int width, height; };
    // Odd and even sides, unequal sides that would reveal swapped axes, and a width of 1.
    const Size sizes[] = {{15, 15}, {16, 16}, {9, 12}, {5, 5}, {1, 4}};
    for (const auto& filter : filter_cases()) {
        for (const auto& s : sizes) {
            OwnedPlane plane(s.width, s.height, 8);
            std::vector<double> picture;
            TestNoise noise(s.width * 100 + s.height);
            for (int r = 0; r < s.height; ++r) {
                for (int c = 0; c < s.width; ++c) {
                    plane.at(r, c) = 510.0 * noise.next() - 255.0;
                    // The filter overwrites the plane, so the reference works from this packed
                    // copy, indexed r * width + c.
                    picture.push_back(plane.at(r, c));
                }
            }
            const std::vector<double> expected = direct_weighting(picture, s.width, s.height, filter.weight);
            filter.apply(plane.get(), s.width, s.height, 4.0);
            for (int r = 0; r < s.height; ++r)
                for (int c = 0; c < s.width; ++c)
                    EXPECT_NEAR(plane.at(r, c), expected[r * s.width + c], 1e-9)
                        << filter.name << " " << s.width << " x " << s.height << " at " << r << "," << c;
        }
    }
}

TEST(WeightingFilters, ConstantAndZeroPlanes) {
    struct Case { double value; double lowpass_gain; double bandpass_gain; };
    // A constant plane has only the zero-frequency element, so each filter just multiplies it by
    // its weight at (0, 0).
    const Case cases[] = {{0.0, 1.0, 0.5 / 0.811265}, {37.5, 1.0, 0.5 / 0.811265}, {-200.0, 1.0, 0.5 / 0.811265}};
    for (const auto& c : cases) {
        OwnedPlane low(16, 16, 8), band(16, 16, 8);
        fill(low, c.value);
        fill(band, c.value);
        apply_lowpass_weighting(low.get(), 16, 16, 4.0);
        apply_bandpass_weighting(band.get(), 16, 16, 4.0);
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < 16; ++col) {
                // The added 1 keeps the tolerance above zero for the zero plane; for -200 it is
                // 2.01e-10.
                EXPECT_NEAR(low.at(r, col), c.value * c.lowpass_gain, 1e-12 * (1 + std::fabs(c.value)));
                EXPECT_NEAR(band.at(r, col), c.value * c.bandpass_gain, 1e-12 * (1 + std::fabs(c.value)));
            }
        }
        // The gain as a rounded decimal, allowed half a unit of its sixth place: 1.875e-5 for
        // 37.5. The zero plane gets no tolerance and must give exactly 0.
        EXPECT_NEAR(band.at(3, 5), c.value * 0.616321, 5e-7 * std::fabs(c.value));
    }
}

}  // namespace
