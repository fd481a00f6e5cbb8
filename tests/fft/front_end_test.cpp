// The front ends: the normalisation modes, the forms of the dimension list, and the refusal of
// bad lists with their exact lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dft_reference.h"
#include "fft.h"
#include "fft_internal.h"

namespace {

template <class T>
int front(int dim_count, const int* lengths, Split<T>& data, int sign, double scaling);

template <>
int front<double>(int dim_count, const int* lengths, Split<double>& data, int sign, double scaling) {
    return fftn(dim_count, lengths, data.re.data(), data.im.data(), sign, scaling);
}

template <>
int front<float>(int dim_count, const int* lengths, Split<float>& data, int sign, double scaling) {
    return fftnf(dim_count, lengths, data.re.data(), data.im.data(), sign, scaling);
}

template <class T>
const char* front_name() {
    return sizeof(T) == sizeof(double) ? "fftn" : "fftnf";
}

template <class T>
class FrontEnd : public testing::Test {
protected:
    void TearDown() override { fftrelease(); }
};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(FrontEnd, Precisions);

// Each mode multiplies the unscaled result by 1.0 / divisor formed in double; the float front
// end rounds each double product to float.
TYPED_TEST(FrontEnd, NormalisationModes) {
    using T = TypeParam;
    const int lengths[] = {5, 6};
    const double total = 30.0;
    const Split<T> input = random_split<T>(30, 21u);
    Split<T> unscaled = input;
    ASSERT_EQ(front(2, lengths, unscaled, 1, 0.0), 0);
    struct Mode {
        double scaling;
        double factor;
    };
    const Mode modes[] = {{0.0, 1.0}, {1.0, 1.0}, {0.5, 1.0 / 0.5}, {-1.0, 1.0 / total}, {-0.25, 1.0 / total},
                          {-4.0, 1.0 / std::sqrt(total)}, {3.0, 1.0 / 3.0}};
    for (const Mode& mode : modes) {
        Split<T> data = input;
        ASSERT_EQ(front(2, lengths, data, 1, mode.scaling), 0);
        Split<T> expected = unscaled;
        if (mode.scaling != 0.0 && mode.scaling != 1.0) {
            for (std::size_t e = 0; e < expected.size(); ++e) {
                expected.re[e] = static_cast<T>(expected.re[e] * mode.factor);
                expected.im[e] = static_cast<T>(expected.im[e] * mode.factor);
            }
        }
        EXPECT_TRUE(same_bits(data, expected)) << "scaling " << mode.scaling;
    }
}

// A float front end forms the product from the float value and the double factor: dividing in
// float, or a float factor, would give other bits for this value.
TEST(FrontEndFloat, ScalingProductIsFormedInDouble) {
    const int n = 1;
    const float value = 0.003f;
    const double scaling = 0.7;
    const float expected = static_cast<float>(value * (1.0 / scaling));
    ASSERT_NE(expected, value / static_cast<float>(scaling));
    ASSERT_NE(expected, value * static_cast<float>(1.0 / scaling));
    Split<float> data{{value}, {-value}};
    ASSERT_EQ(fftnf(1, &n, data.re.data(), data.im.data(), 1, scaling), 0);
    EXPECT_EQ(data.re[0], expected);
    EXPECT_EQ(data.im[0], -expected);
}

// The double front end multiplies by 1.0 / total_count instead of dividing by it.
TEST(FrontEndDouble, ScalingMultipliesByTheReciprocal) {
    const int n = 1;
    const double value = 1.3;
    ASSERT_NE(value * (1.0 / 0.7), value / 0.7);
    Split<double> data{{value}, {value}};
    ASSERT_EQ(fftn(1, &n, data.re.data(), data.im.data(), 1, 0.7), 0);
    EXPECT_EQ(data.re[0], value * (1.0 / 0.7));
}

// The counted and terminated forms of the list describe the same transform.
TYPED_TEST(FrontEnd, ListForms) {
    using T = TypeParam;
    const Split<T> input = random_split<T>(12, 4u);
    const int counted[] = {4, 3};
    const int terminated[] = {4, 3, 0};
    const int first_zero[] = {0, 4, 3};
    Split<T> a = input, b = input, c = input, d = input;
    ASSERT_EQ(front(2, counted, a, 1, 0.0), 0);
    ASSERT_EQ(front(0, terminated, b, 1, 0.0), 0);
    EXPECT_TRUE(same_bits(a, b));
    // {4, 0, 3} with dim_count 0 is the one-dimensional list {4}; both lines of 4 in 8 entries.
    const int four_then_zero[] = {4, 0, 3};
    const int four[] = {4};
    Split<T> e = random_split<T>(4, 8u);
    Split<T> f = e;
    ASSERT_EQ(front(0, four_then_zero, e, 1, 0.0), 0);
    ASSERT_EQ(front(1, four, f, 1, 0.0), 0);
    EXPECT_TRUE(same_bits(e, f));
    // A list that starts with 0 is empty: nothing is transformed, total_count is 1.
    ASSERT_EQ(front(2, first_zero, c, 1, 2.0), 0);
    EXPECT_EQ(c.re[0], static_cast<T>(input.re[0] * 0.5));
    EXPECT_EQ(c.im[0], static_cast<T>(input.im[0] * 0.5));
    EXPECT_TRUE(std::equal(c.re.begin() + 1, c.re.end(), input.re.begin() + 1));
    // A negative count with a non-zero first entry is an empty list too.
    ASSERT_EQ(front(-2, counted, d, 1, 2.0), 0);
    EXPECT_EQ(d.re[0], static_cast<T>(input.re[0] * 0.5));
    EXPECT_TRUE(std::equal(d.re.begin() + 1, d.re.end(), input.re.begin() + 1));
}

TYPED_TEST(FrontEnd, EmptyListWithCountZero) {
    using T = TypeParam;
    const int zero[] = {0};
    Split<T> data{{T(3), T(5)}, {T(-1), T(7)}};
    ASSERT_EQ(front(0, zero, data, 1, 2.0), 0);
    EXPECT_EQ(data.re, (std::vector<T>{T(1.5), T(5)}));
    EXPECT_EQ(data.im, (std::vector<T>{T(-0.5), T(7)}));
    EXPECT_EQ(fft_scratch.work_bytes, 0u);
}

// Refused lists print their line, return -1, leave the data alone and release the scratch.
TYPED_TEST(FrontEnd, DimensionErrors) {
    using T = TypeParam;
    struct Case {
        int dim_count;
        std::vector<int> lengths;
        int sign;
    };
    const Case cases[] = {
        {3, {4, 0, 3}, 1},          // a 0 inside a counted list
        {0, {4, -3, 0}, 1},         // a negative entry in a terminated list
        {2, {4, -3}, 1},            // a negative entry in a counted list
        {2, {4, 3}, 0},             // no element distance
        {3, {2048, 2048, 1024}, 1}, // positions beyond 32 bits
        {2, {46341, 46341}, 1},     // total_count beyond 32 bits
        {1, {1 << 30}, 2},          // stride times total_count beyond 32 bits
    };
    const std::string line = std::string("Error: ") + front_name<T>() + "() - dimension error\n";
    for (const Case& c : cases) {
        Split<T> data = random_split<T>(12, 2u);
        const Split<T> before = data;
        // Scratch held from an earlier transform is given back by the failure.
        const int six = 6;
        Split<T> other = random_split<T>(6, 1u);
        ASSERT_EQ(front(1, &six, other, 1, 0.0), 0);
        ASSERT_NE(fft_scratch.work_bytes, 0u);
        int result = 0;
        const std::string err = stderr_of([&] { result = front(c.dim_count, c.lengths.data(), data, c.sign, 0.0); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, line);
        EXPECT_TRUE(same_bits(data, before));
        EXPECT_EQ(fft_scratch.work_bytes, 0u);
        EXPECT_EQ(fft_scratch.perm_entries, 0u);
    }
}

// The front end asks for the largest length as both limits.
TYPED_TEST(FrontEnd, CapacityRequestIsTheLargestLength) {
    using T = TypeParam;
    const int lengths[] = {6, 10, 3};
    Split<T> data = random_split<T>(180, 6u);
    ASSERT_EQ(front(3, lengths, data, 1, 0.0), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 10u * sizeof(T));
    EXPECT_EQ(fft_scratch.perm_entries, 10u);
}

// A failing kernel call returns its -1 at once: later dimensions and the scaling are skipped.
TYPED_TEST(FrontEnd, KernelFailureStopsTheFrontEnd) {
    using T = TypeParam;
    const int lengths[] = {157464, 1};
    Split<T> data{std::vector<T>(157464, T(1)), std::vector<T>(157464, T(0))};
    const Split<T> before = data;
    int result = 0;
    const std::string err = stderr_of([&] { result = front(2, lengths, data, 1, 2.0); });
    EXPECT_EQ(result, -1);
    const std::string name = sizeof(T) == 8 ? "fftradix" : "fftradixf";
    EXPECT_EQ(err, "Error: " + name + "() - exceeded number of factors\nError: " + name +
                       "() - insufficient memory.\n");
    EXPECT_TRUE(same_bits(data, before));
}

}  // namespace
