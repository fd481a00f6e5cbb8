// Factors 3, 4 and 5 on small error planes with known answers.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "plane_fixture.h"

namespace {

// Number of non-zero elements of a double Plane.
int non_zero_count(OwnedPlane& plane) {
    int count = 0;
    for (int r = 0; r < plane.height(); ++r)
        for (int c = 0; c < plane.width(); ++c) count += plane.at(r, c) != 0.0;
    return count;
}

// ---- factor 2: the visibility threshold ----

TEST(VisibleErrorEnergy, CountsMagnitudesFromTheThresholdOn) {
    struct Case { double error; double counted; };
    const Case cases[] = {{1.0, 1.0}, {-1.0, 1.0}, {0.999, 0.0}, {-0.999, 0.0}, {0.0, 0.0}, {3.0, 9.0}, {-2.5, 6.25}};
    OwnedPlane error(7, 1, 8), map(7, 1, 8);
    double total = 0.0;
    for (int j = 0; j < 7; ++j) {
        error.at(0, j) = cases[j].error;
        total += cases[j].counted;
    }
    EXPECT_EQ(visible_error_energy(error.get(), map.get(), 7, 1), total);
    for (int j = 0; j < 7; ++j) EXPECT_EQ(map.at(0, j), cases[j].counted) << cases[j].error;
}

// ---- factor 3: blocking ----

TEST(BlockingFactor, NoBoundariesWhenTheBlockCoversThePicture) {
    const int sizes[][3] = {{16, 16, 16}, {16, 16, 100}, {16, 9, 16}, {1, 1, 8}, {16, 16, 0}, {16, 16, -8}};
    for (const auto& s : sizes) {
        OwnedPlane error(s[0], s[1], 8), map(s[0], s[1], 8);
        TestNoise noise(3);
        for (int r = 0; r < s[1]; ++r)
            for (int c = 0; c < s[0]; ++c) error.at(r, c) = noise.next() - 0.5;
        EXPECT_EQ(blocking_factor(error.get(), map.get(), s[0], s[1], s[2]), 0.0) << "block " << s[2];
        EXPECT_EQ(non_zero_count(map), 0);
    }
}

TEST(BlockingFactor, MeansRunOverEveryBoundaryDifference) {
    // One jump of 1 across column boundary 8 and one of 1 across row boundary 8, on a 256 x 256
    // grid of 8: 256 x 31 column differences and 31 x 256 row differences, each mean 1 / 31.
    const int size = 256;
    OwnedPlane error(size, size, 8), map(size, size, 8);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) error.at(r, c) = (c >= 8 ? 1.0 : 0.0) + (r >= 8 ? 1.0 : 0.0);
    const double mean = 256.0 / (256 * 31);
    EXPECT_DOUBLE_EQ(blocking_factor(error.get(), map.get(), size, size, 8), std::sqrt(2 * mean * mean));
}

TEST(BlockingFactor, MapKeepsUnrootedSquaresOnBoundaryColumnsOutsideBoundaryRows) {
    // 6 x 6 with a grid of 3: column jump 2 across column 3 and row jump 3 across row 3.
    const int size = 6, block = 3;
    OwnedPlane error(size, size, 8), map(size, size, 8);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) error.at(r, c) = (c >= block ? 2.0 : 0.0) + (r >= block ? 3.0 : 0.0);
    // mc = 4 and mr = 9.
    EXPECT_EQ(blocking_factor(error.get(), map.get(), size, size, block), std::sqrt(97.0));
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            double expected = 0.0;
            if (r == block) expected = c == block ? std::sqrt(13.0) : 3.0;
            else if (c == block) expected = 4.0;
            EXPECT_EQ(map.at(r, c), expected) << r << "," << c;
        }
    }
}

TEST(BlockingFactor, ColumnAndRowBoundariesAreMeasuredSeparately) {
    // Only column jumps: the row mean is 0 and the factor is the column mean.
    const int width = 9, height = 4, block = 4;
    OwnedPlane error(width, height, 8), map(width, height, 8);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) error.at(r, c) = c;   // every jump is 1
    EXPECT_EQ(blocking_factor(error.get(), map.get(), width, height, block), 1.0);
}

// ---- factor 4: spatially correlated error ----

// The twelve lags, as listed: (dy, dx).
const std::pair<int, int> twelve_lags[] = {{-2, 1}, {-2, 2}, {-1, 1}, {-1, 2}, {0, 1}, {0, 2},
                                           {1, 0},  {1, 1},  {1, 2},  {2, 0},  {2, 1}, {2, 2}};

TEST(CorrelationFactor, PairCountsAtTheCorner) {
    OwnedPlane error(16, 16, 8);
    EXPECT_EQ(lag_sums(error.get(), 16, 16, 0, 0, 2, 2).count, 1.0);
    EXPECT_EQ(lag_sums(error.get(), 16, 16, 0, 0, 0, 1).count, 6.0);
    EXPECT_EQ(lag_sums(error.get(), 16, 16, 0, 0, 1, 0).count, 6.0);
    double interior_pairs = 0;
    for (const auto& lag : twelve_lags) interior_pairs += lag_sums(error.get(), 16, 16, 8, 8, lag.first, lag.second).count;
    EXPECT_EQ(interior_pairs, 168.0);
}

TEST(CorrelationFactor, SinglePairHasNoCovariance) {
    EXPECT_EQ(lag_covariance(LagSums{1.0, 3.0, 5.0, 15.0}), 0.0);
    EXPECT_EQ(lag_covariance(LagSums{0.0, 0.0, 0.0, 0.0}), 0.0);
    // Pairs (1, 2), (2, 4), (3, 6): covariance 2.
    EXPECT_EQ(lag_covariance(LagSums{3.0, 6.0, 12.0, 28.0}), 2.0);
}

// Independent reference: gathers each lag's pairs by testing every position of the clipped
// window and forms the covariance in two passes.
double reference_local_correlation(OwnedPlane& error, int row, int column) {
    const int top = std::max(row - 2, 0), bottom = std::min(row + 2, error.height() - 1);
    const int left = std::max(column - 2, 0), right = std::min(column + 2, error.width() - 1);
    auto inside = [&](int i, int j) { return i >= top && i <= bottom && j >= left && j <= right; };
    double total = 0.0;
    for (const auto& lag : twelve_lags) {
        std::vector<std::pair<double, double>> pairs;
        for (int i = top; i <= bottom; ++i)
            for (int j = left; j <= right; ++j)
                if (inside(i + lag.first, j + lag.second)) pairs.push_back({error.at(i, j), error.at(i + lag.first, j + lag.second)});
        if (pairs.size() < 2) continue;
        double mean_x = 0, mean_y = 0;
        for (const auto& p : pairs) mean_x += p.first, mean_y += p.second;
        mean_x /= pairs.size();
        mean_y /= pairs.size();
        double covariance = 0;
        for (const auto& p : pairs) covariance += (p.first - mean_x) * (p.second - mean_y);
        covariance /= pairs.size() - 1;
        total += std::pow(std::fabs(covariance), 0.25);
    }
    return total;
}

TEST(CorrelationFactor, AgreesWithPairsGatheredDirectly) {
    struct Size { int width, height; };
    const Size sizes[] = {{9, 7}, {1, 6}, {6, 1}, {2, 2}, {3, 5}};
    for (const auto& s : sizes) {
        OwnedPlane error(s.width, s.height, 8), map(s.width, s.height, 8);
        TestNoise noise(11);
        for (int r = 0; r < s.height; ++r)
            for (int c = 0; c < s.width; ++c) error.at(r, c) = 20.0 * noise.next() - 10.0;
        const double f4 = correlation_factor(error.get(), map.get(), s.width, s.height);
        double total = 0;
        for (int r = 0; r < s.height; ++r) {
            for (int c = 0; c < s.width; ++c) {
                const double expected = reference_local_correlation(error, r, c);
                EXPECT_NEAR(map.at(r, c), expected, 1e-9 * (1.0 + expected)) << r << "," << c;
                total += expected;
            }
        }
        EXPECT_NEAR(f4, total / (s.width * s.height), 1e-9 * (1.0 + f4)) << s.width << " x " << s.height;
    }
}

TEST(CorrelationFactor, ConstantErrorIsUncorrelated) {
    OwnedPlane error(8, 8, 8), map(8, 8, 8);
    fill(error, 3.0);
    EXPECT_EQ(correlation_factor(error.get(), map.get(), 8, 8), 0.0);
    EXPECT_EQ(non_zero_count(map), 0);
}

// ---- factor 5: error near edges ----

// The factor with its map; every case checks that the walk without a map (on a plane of marks)
// gives the same bits.
struct EdgeSetup {
    EdgeSetup(int width, int height) : reference(width, height, 1), error(width, height, 8),
                                        edges(width, height, edge_map_element_size), map(width, height, 8) {}
    double factor() {
        const double mapped = edge_error_factor(reference.get(), error.get(), edges.get(), map.get(),
                                                reference.width(), reference.height());
        OwnedPlane marks(reference.width(), reference.height(), 1);
        const double unmapped = edge_error_factor_unmapped(reference.get(), error.get(), edges.get(), marks.get(),
                                                           reference.width(), reference.height());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(unmapped), std::bit_cast<std::uint64_t>(mapped));
        return mapped;
    }
    OwnedPlane reference, error, edges, map;
};

TEST(EdgeErrorFactor, OverlappingNeighbourhoodsAddEachPositionOnce) {
    // Two adjacent edge pixels far from the border on a flat reference with |E| = 1: every
    // position weighs (1 + 1) x 1; their 9 x 9 neighbourhoods join to 9 x 10 = 90 positions.
    EdgeSetup setup(30, 30);
    fill_pixels(setup.reference, 100);
    fill(setup.error, -1.0);
    setup.edges.uint16_at(12, 12) = 400;   // the threshold itself counts
    setup.edges.uint16_at(12, 13) = 3825;
    EXPECT_EQ(setup.factor(), 90.0 * 2.0 / 2.0);
    EXPECT_EQ(non_zero_count(setup.map), 90);
}

TEST(EdgeErrorFactor, NeighbourhoodsStayOffTheOutermostRowsAndColumns) {
    struct Case { int row, column, positions; };
    const Case cases[] = {
        {1, 1, 5 * 5},      // rows and columns 1..5
        {0, 0, 4 * 4},      // rows and columns 1..4
        {29, 29, 4 * 4},    // rows and columns 25..28
        {0, 15, 4 * 9},
    };
    for (const auto& c : cases) {
        EdgeSetup setup(30, 30);
        fill_pixels(setup.reference, 100);
        fill(setup.error, 1.0);
        setup.edges.uint16_at(c.row, c.column) = 1000;
        EXPECT_EQ(setup.factor(), 2.0 * c.positions) << c.row << "," << c.column;
        EXPECT_EQ(non_zero_count(setup.map), c.positions);
        EXPECT_EQ(setup.map.at(0, 0) + setup.map.at(29, 29) + setup.map.at(0, 29) + setup.map.at(29, 0), 0.0);
    }
}

TEST(EdgeErrorFactor, BelowTheThresholdThereAreNoEdges) {
    EdgeSetup setup(12, 12);
    fill_pixels(setup.reference, 10);
    fill(setup.error, 5.0);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) setup.edges.uint16_at(r, c) = 399;
    EXPECT_EQ(setup.factor(), 0.0);
    EXPECT_EQ(non_zero_count(setup.map), 0);
}

TEST(EdgeErrorFactor, ReferenceContrastWeighsTheErrorDown) {
    // One edge pixel at the centre of 3 x 3: only the centre is visited. Horizontal contrast 50,
    // vertical contrast 0.
    EdgeSetup setup(3, 3);
    setup.reference.pixel(1, 0) = 0;
    setup.reference.pixel(1, 2) = 50;
    setup.reference.pixel(0, 1) = 7;
    setup.reference.pixel(2, 1) = 7;
    setup.error.at(1, 1) = -2.0;
    setup.edges.uint16_at(1, 1) = 500;
    const double expected = (std::exp(-0.02 * 50.0) + std::exp(-0.02 * 0.0)) * 2.0;
    EXPECT_EQ(setup.factor(), expected);
    EXPECT_EQ(setup.map.at(1, 1), expected);
}

TEST(EdgeErrorFactor, CountsEveryEdgePixelEvenWhenNothingNewIsAdded) {
    // A block of 3 x 3 edge pixels around (10, 10): the union is 11 x 11 positions, divided by 9.
    EdgeSetup setup(30, 30);
    fill_pixels(setup.reference, 0);
    fill(setup.error, 1.0);
    for (int r = 9; r <= 11; ++r)
        for (int c = 9; c <= 11; ++c) setup.edges.uint16_at(r, c) = 400;
    EXPECT_EQ(setup.factor(), 2.0 * 121 / 9);
}

}  // namespace
