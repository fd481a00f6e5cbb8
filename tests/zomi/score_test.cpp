// The score: constant term plus weighted factors, with range warnings that never change it.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "program/score_line.h"

namespace {

// A factor value whose weighted magnitude is exactly design_ranges[k], searched near range / |weight|.
double factor_at_range(int k) {
    double x = design_ranges[k] / std::fabs(score_weights[k]);
    // The division rounds, so the product can miss the range by a last bit. The loop moves x one
    // double at a time, up when the magnitude is short and toward zero when it is over. After 64
    // tries it returns the last x without a signal, so the caller checks the product.
    for (int tries = 0; tries < 64 && std::fabs(x * score_weights[k]) != design_ranges[k]; ++tries) {
        x = std::fabs(x * score_weights[k]) < design_ranges[k] ? std::nextafter(x, HUGE_VAL) : std::nextafter(x, 0.0);
    }
    return x;
}

// The smallest factor value above `x` whose weighted magnitude exceeds the range.
double factor_above_range(int k, double x) {
    // Steps at least once, because x itself still meets the range. One step may not be enough,
    // since neighbouring doubles can round to the same product.
    do x = std::nextafter(x, HUGE_VAL);
    while (std::fabs(x * score_weights[k]) <= design_ranges[k]);
    return x;
}

std::string score_warnings(const double factors[5], double* score) {
    testing::internal::CaptureStderr();
    *score = assemble_score(factors);
    return testing::internal::GetCapturedStderr();
}

double plain_sum(const double factors[5]) {
    double s = score_weights[0];
    // Tests compare with this sum exactly, so the order of additions counts: constant first, then
    // factors 1 to 5. Factors are indexed from 0 but weights from 1, as weight 0 is the constant.
    for (int k = 1; k <= 5; ++k) s = s + factors[k - 1] * score_weights[k];
    return s;
}

TEST(Score, TablesHoldTheWeightsAndRanges) {
    const double weights[6] = {5.797, 0.035, 0.044, 0.01, -0.132, -0.135};
    const double ranges[6] = {0.0, 0.1, 0.1, 1.5, 3.5, 3.5};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(score_weights[k], weights[k]);
        EXPECT_EQ(design_ranges[k], ranges[k]);
    }
}

TEST(Score, ZeroFactorsGiveTheConstantTerm) {
    const double factors[5] = {0, 0, 0, 0, 0};
    double score = 0;
    EXPECT_EQ(score_warnings(factors, &score), "");
    EXPECT_EQ(score, 5.797);
}

TEST(Score, AWeightedFactorEqualToItsRangePassesAndOneJustAboveWarns) {
    for (int k = 1; k <= 5; ++k) {
        double factors[5] = {0, 0, 0, 0, 0};
        factors[k - 1] = factor_at_range(k);
        ASSERT_EQ(std::fabs(factors[k - 1] * score_weights[k]), design_ranges[k]) << "factor" << k;
        double score = 0;
        EXPECT_EQ(score_warnings(factors, &score), "") << "factor" << k;
        EXPECT_EQ(score, plain_sum(factors));

        factors[k - 1] = factor_above_range(k, factors[k - 1]);
        char expected[128];
        // Six decimals hide the excess: for factor 1 the text reads 0.100000 although the value is
        // just above 0.1.
        std::snprintf(expected, sizeof expected, "Warning: the weighted factor%d (%f) is out of it design range.\n",
                      k, factors[k - 1] * score_weights[k]);
        EXPECT_EQ(score_warnings(factors, &score), expected);
        EXPECT_EQ(score, plain_sum(factors)) << "a warning must not change the score";
    }
}

TEST(Score, SeveralWarningsComeInFactorOrder) {
    // Factor 1 gives 10 * 0.035 = 0.35 against a range of 0.1, while factor 2 is zero and stays
    // silent. The sum is about 5.797 + 0.35 + 3 - 5.28 - 13.5 = -9.633, so a negative score must
    // come through as it is.
    const double factors[5] = {10.0, 0.0, 300.0, 40.0, 100.0};
    double score = 0;
    EXPECT_EQ(score_warnings(factors, &score),
              "Warning: the weighted factor1 (0.350000) is out of it design range.\n"
              "Warning: the weighted factor3 (3.000000) is out of it design range.\n"
              "Warning: the weighted factor4 (-5.280000) is out of it design range.\n"
              "Warning: the weighted factor5 (-13.500000) is out of it design range.\n");
    EXPECT_EQ(score, plain_sum(factors));
}

TEST(Score, NegativeWeightedFactorsAreTestedByMagnitude) {
    // Both ranges are 3.5, so the same input 26 passes for factor 4 and warns for factor 5; a
    // signed comparison would miss -3.51.
    const double factors[5] = {0.0, 0.0, 0.0, 26.0, 26.0};  // weighted -3.432 and -3.51
    double score = 0;
    EXPECT_EQ(score_warnings(factors, &score),
              "Warning: the weighted factor5 (-3.510000) is out of it design range.\n");
}

}  // namespace
