// Pictures that are not square, and pictures laid out with a row stride: packed rows, padded
// rows, rows upwards in memory and a copy of the picture all give the same bits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace {

// True when the two calls gave the same bits in every number and every map.
void expect_same_bits(const FullResult& a, const FullResult& b, const std::string& what) {
    EXPECT_TRUE(same_bits(a.result, b.result)) << what;
    EXPECT_EQ(a.maps, b.maps) << what;
    EXPECT_EQ(a.map_pictures, b.map_pictures) << what;
}

struct Size {
    int width;
    int height;
};
const Size non_square_sizes[] = {{64, 32}, {37, 101}, {250, 17}, {9, 40}, {200, 3}, {1, 12}};

// Relative agreement for results whose sums run in another order.
void expect_close(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(Layout, NonSquarePicturesAgreeWithTheirTransposes) {
    // Every factor treats rows and columns alike (the weights depend on the radial frequency and
    // on the fourth power of the orientation's cosine, the lags and edge masks are symmetric),
    // so a transposed pair scores the same up to the order of the sums.
    unsigned seed = 11;
    for (const Size& size : non_square_sizes) {
        const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height);
        const Picture reference = make_reference(size.width, size.height, seed);
        const Picture coded = make_coded(reference, Coding::blocks, 8, seed);
        const Picture reference_t = transposed(reference), coded_t = transposed(coded);
        const FullResult wide = score_with_maps(reference.view(), coded.view(), 8);
        const FullResult tall = score_with_maps(reference_t.view(), coded_t.view(), 8);
        ASSERT_EQ(wide.status, ZOMI_OK) << what;
        ASSERT_EQ(tall.status, ZOMI_OK) << what;
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            expect_close(wide.result.factors[k], tall.result.factors[k], what + " factor " + std::to_string(k + 1));
            // Factor 3's map is the one that is not symmetric: it keeps the column-boundary
            // squares without a root, where the row boundaries get the magnitude.
            if (k != 2) expect_close(wide.result.map_maximum[k], tall.result.map_maximum[k], what + " map maximum");
        }
        expect_close(wide.result.score, tall.result.score, what + " score");
        EXPECT_GT(wide.result.factors[2], 0.0) << what << ": blocking must show";
        // Factor 4's map, element by element, through the transpose.
        for (int r = 0; r < size.height; ++r)
            for (int c = 0; c < size.width; ++c)
                expect_close(wide.maps[3][static_cast<size_t>(r) * size.width + c],
                             tall.maps[3][static_cast<size_t>(c) * size.height + r], what + " factor 4 map");
        ++seed;
    }
}

TEST(Layout, NonSquareResultsAreRepeatable) {
    const Picture reference = make_reference(120, 45, 4);
    const Picture coded = make_coded(reference, Coding::noise, 8, 4);
    const FullResult first = score_with_maps(reference.view(), coded.view(), 8);
    ASSERT_EQ(first.status, ZOMI_OK);
    EXPECT_TRUE(std::isfinite(first.result.score));
    expect_same_bits(first, score_with_maps(reference.view(), coded.view(), 8), "second call");
}

// A copy of `picture` in a buffer whose rows are `stride` apart (negative: rows upwards),
// padding filled with a value that would change the score if it were read.
struct StridedCopy {
    std::vector<std::uint8_t> buffer;
    zomi_picture view;
};

StridedCopy strided_copy(const Picture& picture, std::ptrdiff_t stride) {
    const std::ptrdiff_t step = stride < 0 ? -stride : stride;
    StridedCopy copy;
    copy.buffer.assign(static_cast<size_t>(step) * picture.height, 0xee);
    std::uint8_t* row0 = copy.buffer.data() + (stride < 0 ? step * (picture.height - 1) : 0);
    for (int r = 0; r < picture.height; ++r)
        std::memcpy(row0 + r * stride, picture.pixels.data() + static_cast<size_t>(r) * picture.width,
                    static_cast<size_t>(picture.width));
    copy.view = zomi_picture{row0, picture.width, picture.height, stride};
    return copy;
}

TEST(Layout, StridesNegativeStridesAndCopiesGiveTheSameBits) {
    for (const Size& size : {Size{48, 30}, Size{31, 31}}) {
        const Picture reference = make_reference(size.width, size.height, 21);
        const Picture coded = make_coded(reference, Coding::blur, 8, 21);
        const FullResult packed = score_with_maps(reference.view(), coded.view(), 8);
        ASSERT_EQ(packed.status, ZOMI_OK);

        zomi_picture explicit_packed = reference.view();
        explicit_packed.stride = size.width;
        expect_same_bits(packed, score_with_maps(explicit_packed, coded.view(), 8), "stride = width");

        const std::ptrdiff_t strides[] = {size.width + 5, 3 * size.width, -size.width, -(size.width + 13)};
        for (std::ptrdiff_t stride : strides) {
            const StridedCopy r = strided_copy(reference, stride);
            const StridedCopy c = strided_copy(coded, -stride);
            expect_same_bits(packed, score_with_maps(r.view, c.view, 8), "stride " + std::to_string(stride));
        }

        const Picture reference_copy = reference, coded_copy = coded;
        expect_same_bits(packed, score_with_maps(reference_copy.view(), coded_copy.view(), 8), "copy");
    }
}

TEST(Layout, PicturesAreOnlyRead) {
    const Picture reference = make_reference(40, 24, 8);
    const Picture coded = make_coded(reference, Coding::noise, 8, 8);
    const Picture reference_before = reference, coded_before = coded;
    ASSERT_EQ(score_with_maps(reference.view(), coded.view(), 8).status, ZOMI_OK);
    EXPECT_EQ(reference.pixels, reference_before.pixels);
    EXPECT_EQ(coded.pixels, coded_before.pixels);
}

}  // namespace
