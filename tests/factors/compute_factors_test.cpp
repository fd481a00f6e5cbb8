// The program's whole factor sequence on small and thin pictures, called directly with its settings.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "program/run_factors.h"
#include "plane_fixture.h"
#include "program/settings.h"

namespace {

// The sizes, block size and debug level are globals that the tests set before they call
// compute_factors(). TearDown() puts the same values back after each test, so a test that does not
// set one of them does not inherit it from the test before.
class ComputeFactorsTest : public testing::Test {
protected:
    void TearDown() override {
        picture_width = 256;
        picture_height = 256;
        debug_level = 0;
        block_size = 8;
    }
};

TEST_F(ComputeFactorsTest, ThinAndTinyPicturesGiveFiniteFactorsWithoutEdges) {
    struct Size { int width, height; };
    // Each size has a side of at most 2, so no pixel has neighbours on all sides. That is why the
    // fifth factor must be 0 for all of them.
    const Size sizes[] = {{1, 1}, {2, 2}, {7, 1}, {1, 7}, {9, 2}, {2, 9}, {16, 1}};
    for (const auto& s : sizes) {
        picture_width = s.width;
        picture_height = s.height;
        block_size = 2;
        OwnedPlane reference(s.width, s.height, 1), coded(s.width, s.height, 1);
        // The seed is fixed, which makes a failure repeatable. One generator feeds both pictures
        // in turn, so they get different draws.
        TestNoise noise(5);
        for (int r = 0; r < s.height; ++r) {
            for (int c = 0; c < s.width; ++c) {
                // The scaled value fits a byte only while next() stays below 1.
                reference.pixel(r, c) = static_cast<unsigned char>(256 * noise.next());
                coded.pixel(r, c) = static_cast<unsigned char>(256 * noise.next());
            }
        }
        const auto factors = compute_factors(reference.get(), coded.get());
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(std::isfinite(factors[k])) << "factor " << k + 1 << " of " << s.width << " x " << s.height;
            EXPECT_GE(factors[k], 0.0);
        }
        EXPECT_EQ(factors[4], 0.0) << "no interior, no edges: " << s.width << " x " << s.height;
    }
}

TEST_F(ComputeFactorsTest, IdenticalPicturesGiveZeroFactors) {
    picture_width = 12;
    picture_height = 12;
    OwnedPlane reference(12, 12, 1);
    // The step from 20 to 230 gives the reference real edges, so a fifth factor of 0 must come
    // from the missing error and not from a flat picture.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) reference.pixel(r, c) = static_cast<unsigned char>(c < 6 ? 20 : 230);
    // One plane serves as both reference and coded picture, so this also relies on
    // compute_factors() leaving its inputs usable for each other.
    const auto factors = compute_factors(reference.get(), reference.get());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(factors[k], 0.0) << "factor " << k + 1;
}

TEST_F(ComputeFactorsTest, ZeroReferenceGivesZeroEnergyFactors) {
    picture_width = 8;
    picture_height = 8;
    // The reference is never filled: the test relies on a new OwnedPlane holding zeros.
    OwnedPlane reference(8, 8, 1), coded(8, 8, 1);
    fill_pixels(coded, 90);
    // One pixel differs from the flat 90, so the error is not uniform: 200 here and 90 elsewhere.
    coded.pixel(3, 4) = 200;
    const auto factors = compute_factors(reference.get(), coded.get());
    EXPECT_EQ(factors[0], 0.0);
    EXPECT_EQ(factors[1], 0.0);
    EXPECT_GT(factors[3], 0.0);   // the error itself is still there for the later factors
    EXPECT_EQ(factors[4], 0.0);   // a flat reference has no edges
    // Covers the third factor too, which has no check of its own above.
    for (double f : factors) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(ComputeFactorsTest, FactorLinesFollowTheDebugLevel) {
    picture_width = 4;
    picture_height = 4;
    OwnedPlane reference(4, 4, 1), coded(4, 4, 1);
    // Equal pictures make every factor 0, so the expected lines can be written out in full and
    // depend only on the format and the sign of the weights.
    fill_pixels(reference, 100);
    fill_pixels(coded, 100);
    struct Case { int level; std::string err; };
    const Case cases[] = {
        {0, ""},
        {1, "factor1:   0.0000000000, weighted:  0.00000000\n"
            "factor2:   0.0000000000, weighted:  0.00000000\n"
            "factor3:   0.0000000000, weighted:  0.00000000\n"
            // 0 times a negative weight is -0, and printf shows its sign.
            "factor4:   0.0000000000, weighted: -0.00000000\n"
            "factor5:   0.0000000000, weighted: -0.00000000\n"},
    };
    for (const auto& c : cases) {
        debug_level = static_cast<std::int8_t>(c.level);
        // The capture is opened and closed within each case, so a case sees just the lines of its
        // own call.
        testing::internal::CaptureStderr();
        compute_factors(reference.get(), coded.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << "debug level " << c.level;
    }
}

}  // namespace
