// The optional maps: only those asked for are written, each map picture is its map stretched
// over its range, and the ranges are those of the maps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace {

TEST(Maps, RangesAreTheMapsExtremesAndPicturesTheirStretch) {
    const Picture reference = make_reference(70, 50, 9);
    const Picture coded = make_coded(reference, Coding::blocks, 8, 9);
    const FullResult full = score_with_maps(reference.view(), coded.view(), 8);
    ASSERT_EQ(full.status, ZOMI_OK);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        const std::vector<double>& map = full.maps[k];
        const auto [low, high] = std::minmax_element(map.begin(), map.end());
        EXPECT_EQ(full.result.map_minimum[k], *low) << k;
        EXPECT_EQ(full.result.map_maximum[k], *high) << k;
        // A flat map would make the divisor of the next statement zero, so the test stops here.
        ASSERT_LT(*low, *high) << k;
        const double scale = 255.0 / (*high - *low);
        // Sends the minimum to 0 and the maximum to 255. For a range of 2 to 12, scale is 25.5 and
        // offset -51, so 7 gives 127.5 and ends as 128 once the half is added and the cast
        // truncates.
        const double offset = -*low * scale;
        for (size_t i = 0; i < map.size(); ++i) {
            // Elements must match exactly, so the order of operations matters: scale * (map[i] -
            // *low) could round differently and move a borderline element by one level.
            const int expected = static_cast<int>(scale * map[i] + offset + 0.5);
            ASSERT_EQ(full.map_pictures[k][i], expected) << "factor " << k + 1 << " element " << i;
        }
    }
}

TEST(Maps, OnlyTheMapsAskedForAreWrittenAndRanged) {
    const Picture reference = make_reference(30, 20, 2);
    const Picture coded = make_coded(reference, Coding::noise, 8, 2);
    const FullResult full = score_with_maps(reference.view(), coded.view(), 8);
    ASSERT_EQ(full.status, ZOMI_OK);

    const size_t count = reference.pixels.size();
    // These fills differ from the -1.0 and 0x5a that score_with_maps uses, so buffers left
    // unwritten in both calls cannot compare equal below.
    std::vector<double> map_of_factor_2(count, -7.0);
    std::vector<std::uint8_t> picture_of_factor_4(count, 0x11);
    zomi_options options = zomi_default_options();
    // Factor 2 is asked for only as numbers and factor 4 only as a picture: either form alone must
    // yield a range.
    options.factor_maps[1] = map_of_factor_2.data();
    options.map_pictures[3] = picture_of_factor_4.data();
    zomi_result result;
    const zomi_picture r = reference.view(), c = coded.view();
    ASSERT_EQ(zomi_score(&r, &c, &options, &result), ZOMI_OK);

    EXPECT_EQ(map_of_factor_2, full.maps[1]);
    EXPECT_EQ(picture_of_factor_4, full.map_pictures[3]);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        const bool asked = k == 1 || k == 3;
        // NaN marks the range of a factor asked for in neither form.
        EXPECT_EQ(std::isnan(result.map_minimum[k]), !asked) << k;
        EXPECT_EQ(std::isnan(result.map_maximum[k]), !asked) << k;
        if (asked) {
            EXPECT_EQ(result.map_maximum[k], full.result.map_maximum[k]) << k;
        }
        EXPECT_EQ(result.factors[k], full.result.factors[k]) << k;
    }
}

// A zero range leaves the stretch without a finite scale, so zero bytes are expected. They must
// come from the call, as score_with_maps fills the buffers with 0x5a.
TEST(Maps, UniformMapsOfIdenticalPicturesArePicturesOfZero) {
    const Picture reference = make_reference(20, 20, 6);
    const FullResult full = score_with_maps(reference.view(), reference.view(), 8);
    ASSERT_EQ(full.status, ZOMI_OK);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        EXPECT_EQ(full.result.map_minimum[k], 0.0);
        EXPECT_EQ(full.result.map_maximum[k], 0.0);
        EXPECT_TRUE(std::all_of(full.map_pictures[k].begin(), full.map_pictures[k].end(),
                                [](std::uint8_t v) { return v == 0; }))
            << k;
    }
}

}  // namespace
