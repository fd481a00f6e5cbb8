// The transform against a direct evaluation of the formula: every length up to 300, lengths that
// exercise each branch of the factorisation, multidimensional lists, both signs, both precisions,
// and the interleaved layout of a stride of 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "dft_reference.h"
#include "fft.h"

namespace {

template <class T>
int transform(const std::vector<int>& lengths, Split<T>& data, int sign, double scaling = 0.0);

template <>
int transform<double>(const std::vector<int>& lengths, Split<double>& data, int sign, double scaling) {
    return fftn(static_cast<int>(lengths.size()), lengths.data(), data.re.data(), data.im.data(), sign, scaling);
}

template <>
int transform<float>(const std::vector<int>& lengths, Split<float>& data, int sign, double scaling) {
    return fftnf(static_cast<int>(lengths.size()), lengths.data(), data.re.data(), data.im.data(), sign, scaling);
}

std::size_t product(const std::vector<int>& lengths) {
    std::size_t total = 1;
    for (const int n : lengths) total *= static_cast<std::size_t>(n);
    return total;
}

// Error bound: a small multiple of the precision's epsilon, growing with log2 of the largest
// length; prime lengths use the quadratic general butterfly, whose table recurrence adds an
// error that grows with the prime itself.
template <class T>
double tolerance(const std::vector<int>& lengths) {
    int largest = 1;
    for (const int n : lengths) largest = std::max(largest, n);
    const double eps = std::numeric_limits<T>::epsilon();
    return eps * (8.0 * std::log2(largest + 1.0) + largest / 8.0 + 4.0);
}

// Transforms random data of the given lengths with both signs and returns the worst error.
template <class T>
double check_lengths(const std::vector<int>& lengths, std::uint32_t seed) {
    double worst = 0.0;
    const Split<T> input = random_split<T>(product(lengths), seed);
    for (const int sign : {1, -1}) {
        Split<T> data = input;
        EXPECT_EQ(transform(lengths, data, sign), 0);
        const Wide expected = direct_dft(convert<long double>(input), lengths, sign);
        const double error = relative_error(data, expected);
        EXPECT_LE(error, tolerance<T>(lengths)) << "length " << lengths[0] << (lengths.size() > 1 ? " ..." : "")
                                                << " sign " << sign;
        worst = std::max(worst, error);
    }
    return worst;
}

template <class T>
class Accuracy : public testing::Test {};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(Accuracy, Precisions);

TYPED_TEST(Accuracy, EveryLengthUpTo300) {
    double worst = 0.0;
    for (int n = 1; n <= 300; ++n) worst = std::max(worst, check_lengths<TypeParam>({n}, 1000u + n));
    std::printf("worst relative error, lengths 1..300 (%s): %.3g\n", sizeof(TypeParam) == 8 ? "double" : "float",
                worst);
    fftrelease();
}

TYPED_TEST(Accuracy, LengthsOfEveryBranch) {
    double worst = 0.0;
    for (const int n : {1000, 1009, 2048, 4096, 49, 539, 720, 36, 100, 8, 9973}) {
        worst = std::max(worst, check_lengths<TypeParam>({n}, 77u + n));
    }
    std::printf("worst relative error, larger lengths (%s): %.3g\n", sizeof(TypeParam) == 8 ? "double" : "float",
                worst);
    fftrelease();
}

TYPED_TEST(Accuracy, MultidimensionalLists) {
    const std::vector<std::vector<int>> lists = {{3, 2}, {12, 3}, {4, 6}, {10, 3}, {5, 7, 3}, {16, 9}, {1, 5, 1, 4}};
    double worst = 0.0;
    std::uint32_t seed = 5;
    for (const auto& lengths : lists) worst = std::max(worst, check_lengths<TypeParam>(lengths, ++seed));
    std::printf("worst relative error, lists (%s): %.3g\n", sizeof(TypeParam) == 8 ? "double" : "float", worst);
    fftrelease();
}

// Sign +-2 transforms the elements at even entries exactly as sign +-1 transforms a dense array,
// and leaves the odd entries alone, the scaling included.
TYPED_TEST(Accuracy, StrideTwoLeavesOddEntriesUntouched) {
    using T = TypeParam;
    for (const auto& lengths : std::vector<std::vector<int>>{{12}, {7}, {4, 6}, {10, 3}, {5, 7, 3}}) {
        const std::size_t total = product(lengths);
        const Split<T> dense_input = random_split<T>(total, 9u);
        const Split<T> odd_values = random_split<T>(total, 10u);
        for (const int sign : {2, -2}) {
            Split<T> wide;
            wide.re.resize(2 * total);
            wide.im.resize(2 * total);
            for (std::size_t e = 0; e < total; ++e) {
                wide.re[2 * e] = dense_input.re[e];
                wide.im[2 * e] = dense_input.im[e];
                wide.re[2 * e + 1] = odd_values.re[e];
                wide.im[2 * e + 1] = odd_values.im[e];
            }
            Split<T> dense = dense_input;
            ASSERT_EQ(transform(lengths, wide, sign, -1.0), 0);
            ASSERT_EQ(transform(lengths, dense, sign / 2, -1.0), 0);
            Split<T> even, odd;
            for (std::size_t e = 0; e < total; ++e) {
                even.re.push_back(wide.re[2 * e]);
                even.im.push_back(wide.im[2 * e]);
                odd.re.push_back(wide.re[2 * e + 1]);
                odd.im.push_back(wide.im[2 * e + 1]);
            }
            EXPECT_TRUE(same_bits(even, dense)) << "sign " << sign;
            EXPECT_TRUE(same_bits(odd, odd_values)) << "sign " << sign;
        }
    }
    fftrelease();
}

// Forward with sign +1, back with sign -1 and scaling total_count, returns the input.
TYPED_TEST(Accuracy, RoundTripReturnsTheInput) {
    using T = TypeParam;
    const std::vector<std::vector<int>> lists = {{7}, {11}, {13}, {97}, {256}, {1000}, {1009}, {3, 2}, {5, 7, 3},
                                                 {16, 12}, {257, 3}};
    for (const auto& lengths : lists) {
        const std::size_t total = product(lengths);
        const Split<T> input = random_split<T>(total, 3u);
        Split<T> data = input;
        ASSERT_EQ(transform(lengths, data, 1, 0.0), 0);
        ASSERT_EQ(transform(lengths, data, -1, static_cast<double>(total)), 0);
        EXPECT_LE(relative_error(data, convert<long double>(input)), 2.0 * tolerance<T>(lengths))
            << "first length " << lengths[0];
    }
    fftrelease();
}

// The four-point example and the constant array.
TEST(AccuracyExamples, FourPointsAndConstantArray) {
    for (const int sign : {1, -1}) {
        Split<double> d{{0, 1, 0, 0}, {0, 0, 0, 0}};
        const int n = 4;
        ASSERT_EQ(fftn(1, &n, d.re.data(), d.im.data(), sign, 0.0), 0);
        const std::vector<double> re = {1, 0, -1, 0};
        const std::vector<double> im = {0, 1.0 * sign, 0, -1.0 * sign};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(d.re[k], re[k], 1e-15) << k;
            EXPECT_NEAR(d.im[k], im[k], 1e-15) << k;
        }
    }
    const int lengths[] = {3, 2};
    Split<double> ones{std::vector<double>(6, 1.0), std::vector<double>(6, 0.0)};
    ASSERT_EQ(fftn(2, lengths, ones.re.data(), ones.im.data(), 1, 0.0), 0);
    EXPECT_NEAR(ones.re[0], 6.0, 1e-15);
    for (int e = 1; e < 6; ++e) {
        EXPECT_NEAR(ones.re[e], 0.0, 1e-15) << e;
        EXPECT_NEAR(ones.im[e], 0.0, 1e-15) << e;
    }
    fftrelease();
}

}  // namespace
