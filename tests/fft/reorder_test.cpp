// The reordering into natural order: the square-free index tables with their cycle marks, moves
// through a work array of a single element, and the agreement of the two swap paths.
#include <gtest/gtest.h>

#include <vector>

#include "kernel_calls.h"

namespace {

template <class T>
class Reorder : public testing::Test {
protected:
    void SetUp() override { fftrelease(); }
    void TearDown() override { fftrelease(); }
};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(Reorder, Precisions);

// The table after the cycle marks: |P[j]| is the digit-reversed index of j, a leader keeps its
// successor positive, other members and fixed points are negated.
TYPED_TEST(Reorder, SquareFreeIndexTables) {
    using T = TypeParam;
    struct Case {
        int length;
        std::vector<int> reversed;  // digit-reversed index of 1, 2, ...
        std::vector<int> marked;    // the same after the cycle marks
    };
    const Case cases[] = {
        {6, {3, 1, 4, 2, 5}, {3, -1, -4, -2, -5}},  // centre 2 x 3
        {10, {5, 1, 6, 2, 7, 3, 8, 4, 9}, {5, -1, 6, -2, -7, -3, -8, -4, -9}},    // centre 2 x 5
        {1000, {5, 1, 6, 2, 7, 3, 8, 4, 9}, {5, -1, 6, -2, -7, -3, -8, -4, -9}},  // the same inside squares 5, 2
    };
    for (const Case& c : cases) {
        Split<T> data = random_split<T>(c.length, 1u);
        ASSERT_EQ(radix(data, c.length, c.length, c.length, 1, c.length, c.length), 0);
        std::vector<int> got(fft_scratch.perm_table, fft_scratch.perm_table + c.marked.size());
        EXPECT_EQ(got, c.marked) << c.length;
        for (int& entry : got) entry = entry < 0 ? -entry : entry;
        EXPECT_EQ(got, c.reversed) << c.length;
    }
}

// Both precisions, direct calls per dimension: a work array of one element moves every cycle
// one element at a time and gives the same bits as a large one.
TYPED_TEST(Reorder, SingleElementWorkArrayGivesTheSameResult) {
    using T = TypeParam;
    const std::vector<std::vector<int>> lists = {{6}, {30}, {4, 6}, {10, 3}, {1000}, {6, 5, 2}};
    for (const auto& lengths : lists) {
        int total = 1;
        for (const int n : lengths) total *= n;
        const Split<T> input = random_split<T>(total, 2u);
        Split<T> small = input, large = input, plain_small = input;
        int span = 1;
        for (const int n : lengths) {
            span *= n;
            fftrelease();
            ASSERT_EQ(radix(small, total, n, span, 1, 1, total), 0);
            ASSERT_EQ(fft_scratch.work_bytes, sizeof(T));
            fftrelease();
            ASSERT_EQ(radix_plain(plain_small, total, n, span, 1, 1, total), 0);
            ASSERT_EQ(radix(large, total, n, span, 1, 4096, 4096), 0);
        }
        EXPECT_TRUE(same_bits(small, large)) << lengths[0];
        EXPECT_TRUE(same_bits(plain_small, large)) << lengths[0];
    }
}

// The swap path for several dimensions (runs of step) agrees with the one-line path: the lines
// of a first dimension give exactly what a single array of that length gives.
TYPED_TEST(Reorder, SwapPathsAgree) {
    using T = TypeParam;
    const std::vector<std::vector<int>> lists = {{12, 3}, {16, 3}, {8, 5}, {36, 2}, {1000, 2}, {2048, 2}};
    for (const auto& lengths : lists) {
        const int n = lengths[0];
        const int total = n * lengths[1];
        const Split<T> input = random_split<T>(total, 3u);
        Split<T> whole = input;
        ASSERT_EQ(radix_plain(whole, total, n, n, 1, n, n), 0);
        for (int line = 0; line < lengths[1]; ++line) {
            Split<T> single;
            single.re.assign(input.re.begin() + line * n, input.re.begin() + (line + 1) * n);
            single.im.assign(input.im.begin() + line * n, input.im.begin() + (line + 1) * n);
            ASSERT_EQ(radix_plain(single, n, n, n, 1, n, n), 0);
            const std::vector<T> re(whole.re.begin() + line * n, whole.re.begin() + (line + 1) * n);
            const std::vector<T> im(whole.im.begin() + line * n, whole.im.begin() + (line + 1) * n);
            EXPECT_TRUE(same_bits(re, single.re)) << n << " line " << line;
            EXPECT_TRUE(same_bits(im, single.im)) << n << " line " << line;
        }
    }
}

}  // namespace
