// The pointwise formulas: guarded power, luminance non-linearity, frequency coordinates and weights.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "factors/frequency_weights.h"
#include "factors/luminance.h"

namespace {

std::string eight_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.8f", value);
    return text;
}

TEST(GuardedPow, ZeroBaseWinsOverZeroExponent) {
    struct Case { double x, y, expected; };
    const Case cases[] = {
        {0.0, 0.0, 0.0}, {0.0, 0.25, 0.0}, {-0.0, 2.0, 0.0},
        {3.0, 0.0, 1.0}, {16.0, 0.25, 2.0}, {2.0, 10.0, 1024.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guarded_pow(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
    }
}

TEST(LuminanceNonlinearity, KnownValues) {
    EXPECT_EQ(luminance_nonlinearity(0.0), 0.0);
    EXPECT_NEAR(luminance_nonlinearity(1.0), 20.5427, 5e-5);
    EXPECT_NEAR(luminance_nonlinearity(128.0), 186.415, 5e-4);
    // The multiplier is 772.4105847 exactly, a little below 255^1.2: 255 maps just below 255.
    EXPECT_LT(luminance_nonlinearity(255.0), 255.0);
    EXPECT_EQ(eight_decimals(luminance_nonlinearity(255.0)), "254.99999999");
}

TEST(LuminanceNonlinearity, IsTheStatedPowerExactly) {
    for (int v = 1; v <= 255; ++v) {
        const double expected = std::pow(v * 772.4105847, 0.45454545454545453);
        EXPECT_EQ(luminance_nonlinearity(v), expected) << v;
    }
}

TEST(FrequencyIndex, FoldsIndicesOntoFrequencies) {
    struct Case { int length; std::vector<int> frequencies; };
    const Case cases[] = {
        {1, {1}},   // the one index of a length of 1 is its middle index as well
        {2, {0, 1}},
        {4, {0, 1, 2, 1}},
        {5, {0, 1, 3, 2, 1}},   // odd length: the middle index maps to (n + 1) / 2
        {7, {0, 1, 2, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.length; ++i) {
            EXPECT_EQ(frequency_index(i, c.length), c.frequencies[i]) << "index " << i << " of " << c.length;
        }
    }
    EXPECT_EQ(frequency_index(128, 256), 128);
    EXPECT_EQ(frequency_index(255, 256), 1);
}

TEST(RadialFrequency, IsTheLengthOfTheFrequencyVector) {
    EXPECT_EQ(radial_frequency(0, 0), 0.0);
    EXPECT_EQ(radial_frequency(3, 4), 5.0);
    EXPECT_EQ(radial_frequency(128, 128), std::sqrt(32768.0));
}

TEST(CyclesPerDegree, AtAViewingDistanceOfFourHeights) {
    const double k = cycles_per_degree_factor(4.0);
    EXPECT_NEAR(k, 0.0701752776, 5e-11);
    EXPECT_NEAR(1.0 / k, 14.2500327, 5e-8);   // degrees subtended by the picture
}

// Weights at the stated samples of a 256 x 256 picture seen from 4 picture heights.
TEST(FrequencyWeights, KnownSamples) {
    struct Case { int u, v; double lowpass, bandpass; };
    const Case cases[] = {
        {0, 0, 1.0, 0.616321},
        {128, 0, 0.277009, 0.314026},
        {0, 128, 0.277009, 0.314026},
        {128, 128, 0.160772, 0.011333},
    };
    const double k = cycles_per_degree_factor(4.0);
    const BandpassConstants constants = bandpass_constants(4.0);
    for (const auto& c : cases) {
        EXPECT_NEAR(lowpass_weight(c.u, c.v, k), c.lowpass, 5e-7) << c.u << "," << c.v;
        EXPECT_NEAR(bandpass_weight(c.u, c.v, constants), c.bandpass, 5e-7) << c.u << "," << c.v;
    }
    EXPECT_EQ(lowpass_weight(0, 0, k), 1.0);
    EXPECT_NEAR(bandpass_weight(55, 0, constants), 1.0, 5e-7);
    EXPECT_EQ(bandpass_weight(0, 0, constants), 0.5 / 0.811265);
}

TEST(FrequencyWeights, LowpassIsOneHalfAtTheCornerFrequency) {
    // 5.56 cycles per degree is 5.56 / k cycles per picture; exactly one half there.
    const double k = cycles_per_degree_factor(4.0);
    const double corner = 5.56 / k;
    const int below = static_cast<int>(corner);
    EXPECT_GT(lowpass_weight(below, 0, k), 0.5);
    EXPECT_LT(lowpass_weight(below + 1, 0, k), 0.5);
}

TEST(FrequencyWeights, BandpassOrientationTermSuppressesHighDiagonals) {
    // Above 11.1294 cycles per degree the weight keeps D along the axes and loses most of it on
    // the diagonals (r = 181 and r = 181.02 here); the two axes are alike.
    const BandpassConstants constants = bandpass_constants(4.0);
    EXPECT_EQ(bandpass_weight(181, 0, constants), bandpass_weight(0, 181, constants));
    EXPECT_GT(bandpass_weight(181, 0, constants), 4.0 * bandpass_weight(128, 128, constants));
}

TEST(FrequencyWeights, BandpassStaysFiniteWhereTheOrientationTermOverflows) {
    // Pictures from about 17,300 samples a side reach radial frequencies where exp(8 (s - s0))
    // is infinite; the weight is then D c^4, +0 there, never 0 * inf / inf.
    const BandpassConstants constants = bandpass_constants(4.0);
    for (const auto& [u, v] : {std::pair{12300, 0}, {0, 12300}, {9000, 9000}, {12300, 40}, {30000, 29999}}) {
        const double q = bandpass_weight(u, v, constants);
        EXPECT_TRUE(std::isfinite(q)) << u << "," << v;
        EXPECT_EQ(q, 0.0) << u << "," << v;
    }
    // Just below the overflow the formula itself still holds, and gives the same +0.
    EXPECT_EQ(bandpass_weight(12000, 0, constants), 0.0);
}

}  // namespace
