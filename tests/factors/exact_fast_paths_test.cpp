// The fast factor loops against their plain per-pixel versions, bit for bit: factor 4 along every
// dispatch path (each one forced: the fast fourth root's and those with std::pow) on every size
// from 1 x 1 to 40 x 40 and on large planes, the weight tables of the two filters, the luminance
// table of factor 2 and the contrast table of factor 5.
#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "factors/fourth_root.h"
#include "factors/weighting_filters.h"
#include "plain_references.h"
#include "plane_fixture.h"

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Compares two double Planes element by element, bit for bit; the first difference fails.
::testing::AssertionResult same_bits(OwnedPlane& expected, OwnedPlane& actual) {
    for (int r = 0; r < expected.height(); ++r) {
        for (int c = 0; c < expected.width(); ++c) {
            if (bits(expected.at(r, c)) != bits(actual.at(r, c))) {
                return ::testing::AssertionFailure() << "at (" << r << ", " << c << "): " << expected.at(r, c)
                                                     << " expected, " << actual.at(r, c) << " found";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Error values of mixed kinds: noise of the given scale, with runs of exact zeros (windows of
// zero covariance, where the power's base is 0) and of one repeated value.
void fill_error(OwnedPlane& plane, unsigned seed, double scale) {
    TestNoise noise(seed);
    for (int r = 0; r < plane.height(); ++r) {
        for (int c = 0; c < plane.width(); ++c) {
            const double kind = noise.next();
            const double value = scale * (2.0 * noise.next() - 1.0);
            plane.at(r, c) = kind < 0.15 ? 0.0 : kind < 0.2 ? scale : value;
        }
    }
}

// ---- factor 4 ----

const char* path_name(CorrelationPath path) {
    switch (path) {
        case CorrelationPath::plain: return "plain";
        case CorrelationPath::sse2: return "sse2";
        case CorrelationPath::avx2: return "avx2";
        case CorrelationPath::avx2_fma: return "avx2_fma";
        case CorrelationPath::avx512: return "avx512";
    }
    return "?";
}

// Factor 4 along `path` and the plain loop on the same error plane, with maps starting from
// `start` (factor 4 adds onto M): the maps and the factors must be the same bits.
::testing::AssertionResult path_matches_plain_loop(CorrelationPath path, int width, int height, unsigned seed,
                                                   double scale, double start = 0.0) {
    OwnedPlane error(width, height, 8), expected(width, height, 8), actual(width, height, 8);
    fill_error(error, seed, scale);
    fill(expected, start);
    fill(actual, start);
    const double plain = plain_correlation_factor(error.get(), expected.get(), width, height);
    const double fast = correlation_factor_along(path, error.get(), actual.get(), width, height);
    ::testing::AssertionResult maps = same_bits(expected, actual);
    if (!maps) return maps << " on " << width << " x " << height;
    if (bits(plain) != bits(fast)) {
        return ::testing::AssertionFailure() << "factor " << fast << " instead of " << plain << " on " << width
                                             << " x " << height;
    }
    return ::testing::AssertionSuccess();
}

class CorrelationPathTest : public ::testing::TestWithParam<CorrelationPath> {
protected:
    void SetUp() override {
        if (!correlation_path_available(GetParam())) GTEST_SKIP() << path_name(GetParam()) << " not on this processor";
    }
};

TEST_P(CorrelationPathTest, EqualsThePlainLoopOnEverySizeUpTo40) {
    for (int height = 1; height <= 40; ++height) {
        for (int width = 1; width <= 40; ++width) {
            ASSERT_TRUE(path_matches_plain_loop(GetParam(), width, height, 1000u * height + width, 10.0));
        }
    }
}

TEST_P(CorrelationPathTest, EqualsThePlainLoopOnLargePlanes) {
    struct Case { int width, height; double scale; };
    // The last two reach covariances outside the range of the fast fourth root: subnormal and
    // beyond 2^1000 (std::pow's roots).
    const Case cases[] = {{256, 256, 40.0}, {1031, 67, 1e6}, {67, 1031, 1e-6}, {513, 257, 3.0},
                          {300, 199, 255.0}, {97, 41, 1e-160}, {41, 97, 1e152}};
    for (const Case& c : cases) {
        EXPECT_TRUE(path_matches_plain_loop(GetParam(), c.width, c.height, c.width * 7u + c.height, c.scale));
    }
}

TEST_P(CorrelationPathTest, AddsOntoWhatTheMapHolds) {
    EXPECT_TRUE(path_matches_plain_loop(GetParam(), 37, 23, 5u, 2.0, 0.375));
    EXPECT_TRUE(path_matches_plain_loop(GetParam(), 37, 23, 5u, 2.0, -1e10));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, CorrelationPathTest,
                         ::testing::Values(CorrelationPath::plain, CorrelationPath::sse2, CorrelationPath::avx2,
                                           CorrelationPath::avx2_fma, CorrelationPath::avx512),
                         [](const auto& info) { return std::string(path_name(info.param)); });

TEST(CorrelationDispatch, WidestPathIsAvailableAndTakenByDefault) {
    const CorrelationPath widest = widest_correlation_path();
    EXPECT_TRUE(correlation_path_available(widest));
#if defined(__x86_64__)
    EXPECT_NE(widest, CorrelationPath::plain);
#endif
    if (wide_fourth_root_available()) {
        EXPECT_EQ(widest, CorrelationPath::avx512);
    } else if (fast_fourth_root_available()) {
        EXPECT_EQ(widest, CorrelationPath::avx2_fma);
    }
    OwnedPlane error(45, 30, 8), along(45, 30, 8), by_default(45, 30, 8);
    fill_error(error, 77u, 5.0);
    const double f_along = correlation_factor_along(widest, error.get(), along.get(), 45, 30);
    const double f_default = correlation_factor(error.get(), by_default.get(), 45, 30);
    EXPECT_EQ(bits(f_along), bits(f_default));
    EXPECT_TRUE(same_bits(along, by_default));
}

// ---- the tables of the filters, factor 2 and factor 5 ----

struct SizeCase { int width, height; };
const SizeCase table_sizes[] = {{1, 1}, {1, 7}, {6, 1}, {5, 3}, {7, 9}, {16, 16}, {33, 20}, {64, 48}, {256, 256}};

TEST(WeightTables, FiltersEqualOneWeightCallPerSample) {
    for (const bool bandpass : {false, true}) {
        for (const SizeCase& s : table_sizes) {
            OwnedPlane expected(s.width, s.height, 8), actual(s.width, s.height, 8);
            fill_error(expected, s.width * 31u + s.height, 100.0);
            fill_error(actual, s.width * 31u + s.height, 100.0);
            plain_frequency_weighting(expected.get(), s.width, s.height, bandpass);
            using Filter = void (*)(Plane, int, int, double);
            const Filter filter = bandpass ? Filter{apply_bandpass_weighting} : Filter{apply_lowpass_weighting};
            filter(actual.get(), s.width, s.height, 4.0);
            EXPECT_TRUE(same_bits(expected, actual)) << (bandpass ? "band-pass " : "low-pass ") << s.width << " x "
                                                     << s.height;
        }
    }
}

// Two pictures of reproducible pixels; the coded one differs from the reference by small
// amounts and, in places, by a lot.
void fill_pictures(OwnedPlane& reference, OwnedPlane& coded, unsigned seed) {
    TestNoise noise(seed);
    for (int r = 0; r < reference.height(); ++r) {
        for (int c = 0; c < reference.width(); ++c) {
            const int value = static_cast<int>(256.0 * noise.next());
            const int change = noise.next() < 0.1 ? static_cast<int>(256.0 * noise.next()) - value
                                                  : static_cast<int>(9.0 * noise.next()) - 4;
            reference.pixel(r, c) = static_cast<unsigned char>(value);
            coded.pixel(r, c) = static_cast<unsigned char>(std::clamp(value + change, 0, 255));
        }
    }
}

TEST(LuminanceTable, FactorTwoEqualsOneCallPerPixel) {
    for (const SizeCase& s : table_sizes) {
        OwnedPlane reference(s.width, s.height, 1), coded(s.width, s.height, 1);
        fill_pictures(reference, coded, s.width * 13u + s.height);
        OwnedPlane plain_error(s.width, s.height, 8), plain_map(s.width, s.height, 8);
        OwnedPlane error(s.width, s.height, 8), map(s.width, s.height, 8);
        const double expected = plain_luminance_error_factor(reference.get(), coded.get(), plain_error.get(),
                                                             plain_map.get(), s.width, s.height);
        const double actual = luminance_error_factor(reference.get(), coded.get(), error.get(), map.get(), s.width,
                                                     s.height);
        EXPECT_EQ(bits(expected), bits(actual)) << s.width << " x " << s.height;
        EXPECT_TRUE(same_bits(plain_error, error)) << s.width << " x " << s.height;
        EXPECT_TRUE(same_bits(plain_map, map)) << s.width << " x " << s.height;
    }
}

// The two reference energies of one pass against their plain double sums in pixel order: on
// noise, and on pictures of 255 (the largest squares; 4096 x 4096 sums past 2^40).
TEST(ReferenceEnergies, EqualThePlainSumsInPixelOrder) {
    struct Case {
        int width, height;
        bool all_white;
    };
    for (const Case& s : {Case{1, 1, false}, Case{37, 23, false}, Case{256, 256, false}, Case{255, 3, true},
                          Case{4096, 4096, true}}) {
        OwnedPlane reference(s.width, s.height, 1), coded(s.width, s.height, 1);
        if (s.all_white) {
            fill_pixels(reference, 255);
        } else {
            fill_pictures(reference, coded, s.width * 3u + s.height);
        }
        const ReferenceEnergies energies = reference_energies(reference.get(), s.width, s.height);
        EXPECT_EQ(bits(energies.pixels), bits(reference_energy(reference.get(), s.width, s.height)))
            << s.width << " x " << s.height;
        EXPECT_EQ(bits(energies.luminances), bits(luminance_reference_energy(reference.get(), s.width, s.height)))
            << s.width << " x " << s.height;
    }
}

TEST(ContrastTable, FactorFiveEqualsOneExpCallPerPosition) {
    // Every contrast 0..255 occurs: a reference of noise over the full range, with edges from
    // its own edge map and, in a second case, everywhere.
    for (const bool everywhere : {false, true}) {
        for (const SizeCase& s : {SizeCase{3, 3}, SizeCase{17, 9}, SizeCase{128, 96}}) {
            OwnedPlane reference(s.width, s.height, 1), coded(s.width, s.height, 1);
            fill_pictures(reference, coded, s.width * 5u + s.height);
            OwnedPlane error(s.width, s.height, 8), edges(s.width, s.height, edge_map_element_size);
            fill_error(error, 9u, 30.0);
            Plane map_of_edges = edge_magnitude_map(reference.get(), s.width, s.height);
            for (int r = 0; r < s.height; ++r)
                for (int c = 0; c < s.width; ++c) edges.uint16_at(r, c) = everywhere ? 400 : uint16_row(map_of_edges, r)[c];
            free_plane(map_of_edges);
            OwnedPlane plain_map(s.width, s.height, 8), map(s.width, s.height, 8);
            const double expected = plain_edge_error_factor(reference.get(), error.get(), edges.get(), plain_map.get(),
                                                            s.width, s.height);
            const double actual = edge_error_factor(reference.get(), error.get(), edges.get(), map.get(), s.width,
                                                    s.height);
            EXPECT_EQ(bits(expected), bits(actual)) << s.width << " x " << s.height;
            EXPECT_TRUE(same_bits(plain_map, map)) << s.width << " x " << s.height;
            // Without its map (a sixth of the errors are 0, so positions weighted to 0 are
            // reached again): the same bits, each position marked where the map was visited.
            OwnedPlane marks(s.width, s.height, 1);
            const double unmapped = edge_error_factor_unmapped(reference.get(), error.get(), edges.get(), marks.get(),
                                                               s.width, s.height);
            EXPECT_EQ(bits(expected), bits(unmapped)) << s.width << " x " << s.height;
            for (int r = 0; r < s.height; ++r) {
                for (int c = 0; c < s.width; ++c) {
                    if (map.at(r, c) != 0.0) {
                        EXPECT_EQ(marks.pixel(r, c), 1) << r << "," << c;
                    }
                }
            }
        }
    }
}

}  // namespace
