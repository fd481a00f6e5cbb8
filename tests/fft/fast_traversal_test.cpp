// The fast traversal behind the public entry points against the plain transcription of the
// kernel, bit for bit: every length from 1 to 300, larger ones, multidimensional lists (tiles of
// whole lines, tiles of row pieces, partial tiles, tiles larger than the second-level cache,
// lines too long for a tile, run in place or by the plain traversal), both signs, both
// precisions, and the same scratch sizes afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_calls.h"
#include "tiled_transform.h"

namespace {

template <class T>
int front(const std::vector<int>& lengths, Split<T>& d, int sign, double scaling, bool plain) {
    const int count = static_cast<int>(lengths.size());
    if constexpr (sizeof(T) == sizeof(double)) {
        return plain ? fftn_plain(count, lengths.data(), d.re.data(), d.im.data(), sign, scaling)
                     : fftn(count, lengths.data(), d.re.data(), d.im.data(), sign, scaling);
    } else {
        return plain ? fftnf_plain(count, lengths.data(), d.re.data(), d.im.data(), sign, scaling)
                     : fftnf(count, lengths.data(), d.re.data(), d.im.data(), sign, scaling);
    }
}

// How the imaginary parts of a test input are set.
enum class Imaginary {
    random,       // random, like the real parts
    zero,         // all +0: a real picture's first transform
    mostly_zero,  // all +0 but for one -0 and one small value, in lines far apart
};

// Runs both traversals on the same input and compares bits and scratch sizes.
template <class T>
void expect_identical(const std::vector<int>& lengths, int sign, std::uint32_t seed,
                      Imaginary imaginary = Imaginary::random) {
    std::size_t total = 1;
    for (const int n : lengths) total *= static_cast<std::size_t>(n);
    const std::size_t stride = static_cast<std::size_t>(sign < 0 ? -sign : sign);
    Split<T> input = random_split<T>(total * stride, seed);
    if (imaginary != Imaginary::random) {
        for (T& v : input.im) v = T(0);
        if (imaginary == Imaginary::mostly_zero) {
            input.im[input.im.size() / 3] = -T(0);
            input.im[input.im.size() - 1] = T(1e-3);
        }
    }
    Split<T> fast = input, plain = input;
    fftrelease();
    ASSERT_EQ(front(lengths, plain, sign, -1.0, true), 0);
    const unsigned plain_work = fft_scratch.work_bytes, plain_perm = fft_scratch.perm_entries;
    fftrelease();
    ASSERT_EQ(front(lengths, fast, sign, -1.0, false), 0);
    EXPECT_EQ(fft_scratch.work_bytes, plain_work);
    EXPECT_EQ(fft_scratch.perm_entries, plain_perm);
    EXPECT_TRUE(same_bits(fast, plain)) << "first length " << lengths[0] << " of " << lengths.size() << ", sign "
                                        << sign;
}

template <class T>
class FastTraversal : public testing::Test {
protected:
    void TearDown() override { fftrelease(); }
};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(FastTraversal, Precisions);

TYPED_TEST(FastTraversal, EveryLengthUpTo300) {
    for (int n = 1; n <= 300; ++n) {
        // One line, several lines (tiles of lines), and the length as the slower dimension.
        for (const auto& lengths : std::vector<std::vector<int>>{{n}, {n, 5}, {3, n}, {64, n}}) {
            expect_identical<TypeParam>(lengths, 1, 10u + n);
            expect_identical<TypeParam>(lengths, -1, 20u + n);
        }
    }
}

TYPED_TEST(FastTraversal, LargerLengths) {
    for (const int n : {1000, 1009, 2048, 4096, 49, 539, 720, 1024, 9973}) {
        expect_identical<TypeParam>({n, 3}, 1, 7u);
        expect_identical<TypeParam>({5, n}, -1, 8u);
    }
}

// Sides with a large prime factor: the general butterfly over lanes of whole and partial tiles
// along either dimension, with complex inputs and with real ones (all imaginary parts +0, or
// nearly so), and a prime beside other factors.
TYPED_TEST(FastTraversal, PrimeSides) {
    const std::vector<std::vector<int>> lists = {
        {257, 257}, {1021, 13}, {13, 1021}, {2039, 9}, {9, 2039}, {3 * 257, 6}, {2, 257, 5},
    };
    for (const auto& lengths : lists) {
        for (const Imaginary imaginary : {Imaginary::random, Imaginary::zero, Imaginary::mostly_zero}) {
            expect_identical<TypeParam>(lengths, 1, 15u, imaginary);
            expect_identical<TypeParam>(lengths, -1, 16u, imaginary);
        }
    }
}

TYPED_TEST(FastTraversal, MultidimensionalLists) {
    const std::vector<std::vector<int>> lists = {
        {3, 2}, {12, 3}, {4, 6}, {10, 3}, {5, 7, 3}, {17, 33, 5}, {2, 3, 4, 5}, {7, 11, 13},
        {256, 256}, {255, 257}, {1000, 10}, {100, 100}, {130, 70},  // whole and partial tiles
        {64, 1, 64},                                                // a dimension of length 1
    };
    for (const auto& lengths : lists) {
        expect_identical<TypeParam>(lengths, 1, 3u);
        expect_identical<TypeParam>(lengths, -1, 4u);
    }
}

// Lines whose tile outgrows the second-level cache: 4096 doubles (the lines of the large
// pictures, power-of-two strides) in full and partial tiles along either dimension, lines long
// enough to get tiles of fewer than the full number of columns, and lines staged two at a time.
TYPED_TEST(FastTraversal, LongLines) {
    const std::vector<std::vector<int>> lists = {
        {4096, 64}, {16, 4096}, {4096, 20}, {20, 4096}, {2, 4096, 2},  // full, partial tiles
        {17000, 2}, {2, 17000}, {2, 40000}, {70000, 5}, {3, 70000},    // long lines
        {100000, 7}, {7, 100000},                                      // fewer columns per tile
    };
    for (const auto& lengths : lists) {
        expect_identical<TypeParam>(lengths, 1, 11u);
        expect_identical<TypeParam>(lengths, -1, 12u);
    }
}

// Lines too long to give a tile two columns: the first dimension runs the plain traversal, a
// slower one the vector loops in place over the whole array.
TYPED_TEST(FastTraversal, LinesTooLongForATile) {
    using T = TypeParam;
    const int n = sizeof(T) == sizeof(double) ? 270000 : 540000;
    ASSERT_GT(static_cast<std::size_t>(n) * 4 * sizeof(T), tile_budget_bytes) << "a tile would get two columns";
    for (const auto& lengths : std::vector<std::vector<int>>{{n, 2}, {2, n}}) {
        expect_identical<T>(lengths, 1, 13u);
        expect_identical<T>(lengths, -1, 14u);
    }
}

// Interleaved elements (sign +-2) keep the plain traversal and its results.
TYPED_TEST(FastTraversal, StrideTwo) {
    for (const auto& lengths : std::vector<std::vector<int>>{{12, 5}, {6, 10}}) {
        expect_identical<TypeParam>(lengths, 2, 5u);
        expect_identical<TypeParam>(lengths, -2, 6u);
    }
}

// Direct kernel calls with small limits: the fast entry point fails exactly as the plain one,
// leaving the same partial results, and succeeds with the same bits where the limits suffice.
TYPED_TEST(FastTraversal, DirectCallsWithSmallLimits) {
    using T = TypeParam;
    struct Case {
        int total, length, span;
        unsigned work_limit, perm_limit;
    };
    const Case cases[] = {
        {28 * 4, 28, 28, 6, 28},    // general factor 7 above the work limit after the pass of 2
        {6 * 5, 6, 6, 6, 4},        // square-free index table above the permutation limit
        {10 * 4, 4, 40, 1, 10},     // work array of one element
        {30 * 3, 30, 30, 1, 29},    // exactly the square-free need
        {16 * 2, 16, 16, 16, 4},    // exactly the square-stage need
    };
    for (const Case& c : cases) {
        const Split<T> input = random_split<T>(c.total, 9u);
        Split<T> fast = input, plain = input;
        fftrelease();
        int plain_result = 0, fast_result = 0;
        const std::string plain_err = stderr_of(
            [&] { plain_result = radix_plain(plain, c.total, c.length, c.span, 1, c.work_limit, c.perm_limit); });
        fftrelease();
        const std::string fast_err =
            stderr_of([&] { fast_result = radix(fast, c.total, c.length, c.span, 1, c.work_limit, c.perm_limit); });
        EXPECT_EQ(fast_result, plain_result) << c.length;
        EXPECT_EQ(fast_err, plain_err) << c.length;
        EXPECT_TRUE(same_bits(fast, plain)) << c.length;
    }
}

}  // namespace
