// The one-dimension kernels: factor lists, refusals with their lines, scratch growth and release,
// and the sign symmetry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel_calls.h"

namespace {

template <class T>
class Kernel : public testing::Test {
protected:
    void SetUp() override { fftrelease(); }
    void TearDown() override { fftrelease(); }
};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(Kernel, Precisions);

struct ListCase {
    int length;
    std::vector<int> factors;
    int sq_count;
};

const ListCase list_cases[] = {
    {2, {2}, 0},          {3, {3}, 0},
    {4, {4}, 0},          {5, {5}, 0},
    {7, {7}, 0},          {6, {2, 3}, 0},
    {8, {2, 2, 2}, 1},    {9, {3, 3}, 1},
    {12, {2, 3, 2}, 1},   {16, {4, 4}, 1},
    {32, {4, 2, 4}, 1},   {36, {3, 4, 3}, 1},
    {48, {4, 3, 4}, 1},   {100, {5, 4, 5}, 1},
    {128, {4, 2, 2, 2, 4}, 2},
    {240, {4, 3, 5, 4}, 1},
    {256, {4, 4, 4, 4}, 2},
    {512, {4, 4, 2, 4, 4}, 2},
    {720, {4, 3, 5, 3, 4}, 2},
    {1000, {5, 2, 2, 5, 2, 5}, 2},
    {2048, {4, 4, 2, 2, 2, 4, 4}, 3},
    {539, {7, 11, 7}, 1},
    {49, {7, 7}, 1},
};

TYPED_TEST(Kernel, FactorListsOfTheLastCall) {
    using T = TypeParam;
    for (const ListCase& c : list_cases) {
        Split<T> data = random_split<T>(c.length, 1u);
        ASSERT_EQ(radix(data, c.length, c.length, c.length, 1, c.length, c.length), 0);
        const std::vector<int> got(last_factors.factors, last_factors.factors + last_factors.count);
        EXPECT_EQ(got, c.factors) << "length " << c.length;
        EXPECT_EQ(last_factors.sq_count, c.sq_count) << "length " << c.length;
    }
}

TEST(Factorize, EveryLengthBelow157464FitsTheTable) {
    for (int n = 2; n < 157464; ++n) ASSERT_LE(factorize(n).count, factor_table_size) << n;
    const FactorList refused = factorize(157464);
    EXPECT_EQ(std::vector<int>(refused.factors, refused.factors + refused.count),
              (std::vector<int>{3, 3, 3, 3, 2, 2, 3, 2, 3, 3, 3, 3}));
}

TEST(Factorize, LargestLengthsDoNotOverflow) {
    EXPECT_EQ(factorize(2147483647).count, 1);  // the prime 2^31 - 1
    const FactorList big = factorize(1 << 30);  // 16^7 around the centre 4: refused by the kernel
    EXPECT_EQ(std::vector<int>(big.factors, big.factors + big.count), std::vector<int>(15, 4));
    EXPECT_EQ(big.sq_count, 7);
    EXPECT_EQ(factorize(46337 * 46337).count, 2);  // the square of the largest prime whose square fits
}

TYPED_TEST(Kernel, TooManyFactorsIsRefusedBeforeTouchingData) {
    using T = TypeParam;
    const int n = 157464;
    Split<T> data = random_split<T>(n, 2u);
    const Split<T> before = data;
    int result = 0;
    const std::string err = stderr_of([&] { result = radix(data, n, n, n, 1, n, n); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, std::string("Error: ") + kernel_name<T>() + "() - exceeded number of factors\n" +
                       out_of_memory_line<T>());
    EXPECT_TRUE(same_bits(data, before));
    EXPECT_TRUE(scratch_is_empty());
}

TYPED_TEST(Kernel, LengthOneAllocatesNothing) {
    using T = TypeParam;
    Split<T> data{{T(2), T(3)}, {T(4), T(5)}};
    const Split<T> before = data;
    EXPECT_EQ(radix(data, 2, 1, 1, 1, 100, 100), 0);
    EXPECT_EQ(radix(data, 2, 0, 1, 1, 100, 100), 0);
    EXPECT_TRUE(same_bits(data, before));
    EXPECT_TRUE(scratch_is_empty());
    // A list of ones transforms nothing either.
    const int ones[] = {1, 1, 1};
    int result;
    if constexpr (sizeof(T) == sizeof(double)) {
        result = fftn(3, ones, data.re.data(), data.im.data(), 1, 0.0);
    } else {
        result = fftnf(3, ones, data.re.data(), data.im.data(), 1, 0.0);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(same_bits(data, before));
    EXPECT_TRUE(scratch_is_empty());
}

// The scratch grows only when a call asks for more, in bytes shared by both precisions.
TEST(KernelScratch, GrowthSequence) {
    fftrelease();
    Split<double> d = random_split<double>(6, 3u);
    Split<float> f = random_split<float>(6, 3u);
    ASSERT_EQ(fftradix(d.re.data(), d.im.data(), 6, 6, 6, 1, 100, 100), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 800u);
    EXPECT_EQ(fft_scratch.perm_entries, 100u);
    ASSERT_EQ(fftradix(d.re.data(), d.im.data(), 6, 6, 6, 1, 10, 10), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 800u);
    EXPECT_EQ(fft_scratch.perm_entries, 100u);
    ASSERT_EQ(fftradixf(f.re.data(), f.im.data(), 6, 6, 6, 1, 200, 50), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 800u);
    EXPECT_EQ(fft_scratch.perm_entries, 100u);
    ASSERT_EQ(fftradix(d.re.data(), d.im.data(), 6, 6, 6, 1, 200, 150), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 1600u);
    EXPECT_EQ(fft_scratch.perm_entries, 150u);
    ASSERT_EQ(fftradixf(f.re.data(), f.im.data(), 6, 6, 6, 1, 401, 150), 0);
    EXPECT_EQ(fft_scratch.work_bytes, 1604u);
    fftrelease();
    EXPECT_TRUE(scratch_is_empty());
    fftrelease();
    EXPECT_TRUE(scratch_is_empty());
    // After the release the next call allocates afresh and works as the first did.
    Split<double> again = random_split<double>(6, 3u);
    Split<double> first = random_split<double>(6, 3u);
    ASSERT_EQ(fftradix(first.re.data(), first.im.data(), 6, 6, 6, 1, 6, 6), 0);
    fftrelease();
    ASSERT_EQ(fftradix(again.re.data(), again.im.data(), 6, 6, 6, 1, 6, 6), 0);
    EXPECT_TRUE(same_bits(first, again));
    EXPECT_EQ(fft_scratch.work_bytes, 48u);
    fftrelease();
}

// The work arrays are shared by both precisions, so a call never takes over the cosine/sine
// table that an earlier call left there (a float table read as doubles would be garbage).
TEST(KernelScratch, EveryCallPreparesItsOwnTable) {
    for (const int n : {7, 49, 539}) {
        fftrelease();
        Split<double> fresh = random_split<double>(n, 11u);
        Split<double> after_float = fresh;
        Split<float> f = random_split<float>(n, 12u);
        ASSERT_EQ(radix(fresh, n, n, n, 1, n, n), 0);
        fftrelease();
        ASSERT_EQ(radix(f, n, n, n, 1, n, n), 0);
        ASSERT_EQ(radix(after_float, n, n, n, 1, n, n), 0);
        EXPECT_TRUE(same_bits(fresh, after_float)) << n;
        Split<double> plain_after_float = random_split<double>(n, 11u);
        ASSERT_EQ(radix(f, n, n, n, 1, n, n), 0);
        ASSERT_EQ(radix_plain(plain_after_float, n, n, n, 1, n, n), 0);
        EXPECT_TRUE(same_bits(fresh, plain_after_float)) << n;
    }
    fftrelease();
}

// Limits below what a length needs: refused with the out-of-memory line, never an overrun.
// Those checked before the passes leave the data untouched.
TYPED_TEST(Kernel, LimitsBelowTheNeed) {
    using T = TypeParam;
    struct Case {
        int length;
        unsigned work_limit;
        unsigned perm_limit;
        bool untouched;  // refused before any data moves
    };
    const Case cases[] = {
        {16, 16, 3, true},           // square stage needs 2 sq_count + 2 = 4 entries
        {8, 8, 3, true},             // the same with the square factor 2
        {2048, 2048, 7, true},       // three square factors need 8
        {16, 0, 16, true},           // no work arrays
        {16, 16, 0, true},           // no permutation table
        {6, UINT32_MAX / sizeof(T) + 1, 6, true},  // work array size beyond 32 bits of bytes
        {7, 6, 7, true},             // general odd factor above the work limit, first pass
        {28, 6, 28, false},          // ... after the pass of 2 has run (list 2, 7, 2)
        {6, 6, 4, false},            // square-free index count 5 above the permutation limit
    };
    for (const Case& c : cases) {
        fftrelease();
        Split<T> data = random_split<T>(c.length, 4u);
        const Split<T> before = data;
        int result = 0;
        const std::string err =
            stderr_of([&] { result = radix(data, c.length, c.length, c.length, 1, c.work_limit, c.perm_limit); });
        EXPECT_EQ(result, -1) << c.length;
        EXPECT_EQ(err, out_of_memory_line<T>()) << c.length;
        EXPECT_EQ(same_bits(data, before), c.untouched) << c.length;
        EXPECT_TRUE(scratch_is_empty()) << c.length;
    }
    // Exactly the need is enough.
    Split<T> data = random_split<T>(16, 4u);
    EXPECT_EQ(radix(data, 16, 16, 16, 1, 1, 4), 0);
}

// Arrays the position arithmetic cannot address are refused.
TYPED_TEST(Kernel, InconsistentLayoutIsRefused) {
    using T = TypeParam;
    struct Case {
        int total, length, span, sign;
    };
    const Case cases[] = {{12, 4, 6, 1}, {12, 5, 5, 1}, {12, -4, 4, 1}, {12, 4, 4, 0}, {10, 4, 8, 1}};
    for (const Case& c : cases) {
        Split<T> data = random_split<T>(12, 5u);
        const Split<T> before = data;
        int result = 0;
        const std::string err = stderr_of([&] { result = radix(data, c.total, c.length, c.span, c.sign, 16, 16); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(err, std::string("Error: ") + kernel_name<T>() + "() - dimension error\n");
        EXPECT_TRUE(same_bits(data, before));
    }
}

// Sign -1 negates the sine of every rotation: on real input it gives the exact conjugate
// (real parts bit for bit, imaginary parts exactly negated).
TYPED_TEST(Kernel, NegativeSignOnRealInputIsTheConjugate) {
    using T = TypeParam;
    std::vector<int> lengths;
    for (int n = 1; n <= 300; ++n) lengths.push_back(n);
    for (const int n : {539, 720, 1000, 1009, 2048}) lengths.push_back(n);
    for (const int n : lengths) {
        Split<T> plus = random_split<T>(n, 7u);
        std::fill(plus.im.begin(), plus.im.end(), T(0));
        Split<T> minus = plus;
        ASSERT_EQ(radix(plus, n, n, n, 1, n, n), 0);
        ASSERT_EQ(radix(minus, n, n, n, -1, n, n), 0);
        EXPECT_TRUE(same_bits(plus.re, minus.re)) << n;
        // Exact negation; a zero may carry either sign.
        for (int k = 0; k < n; ++k) ASSERT_EQ(plus.im[k], -minus.im[k]) << n << " at " << k;
    }
}

}  // namespace
