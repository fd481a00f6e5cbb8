// The C interface itself: defaults, every status with its sentence, the version.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace {

TEST(Interface, DefaultOptionsAreBlockSize8AndNoMaps) {
    const zomi_options options = zomi_default_options();
    EXPECT_EQ(options.block_size, 8);
    // A null pointer means that this map isn't wanted, so a caller sets only the entries it needs.
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        EXPECT_EQ(options.factor_maps[k], nullptr);
        EXPECT_EQ(options.map_pictures[k], nullptr);
    }
}

TEST(Interface, NullOptionsMeanTheDefaults) {
    // 33 is 4 * 8 + 1, so at the default block size the last block on each side is cut to a single
    // pixel.
    const Picture reference = make_reference(33, 33, 5);
    const Picture coded = make_coded(reference, Coding::blocks, 8, 5);
    const zomi_picture r = reference.view(), c = coded.view();
    // Both start zeroed, so a range the call didn't write would read 0 and fail the NaN check at
    // the end.
    zomi_result with_null{}, with_defaults{};
    const zomi_options defaults = zomi_default_options();
    ASSERT_EQ(zomi_score(&r, &c, nullptr, &with_null), ZOMI_OK);
    ASSERT_EQ(zomi_score(&r, &c, &defaults, &with_defaults), ZOMI_OK);
    EXPECT_EQ(program_text(with_null), program_text(with_defaults));
    EXPECT_EQ(with_null.score, with_defaults.score);
    // No map was asked for, so no range is known.
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        EXPECT_TRUE(std::isnan(with_null.map_minimum[k]) && std::isnan(with_null.map_maximum[k])) << k;
    }
}

// One faulty call and the status it must give. The pictures are filled in as pixels, width, height
// and stride; a stride of 0 isn't counted as shorter than a row. The block size stands apart
// because it goes into the options.
struct StatusCase {
    const char* what;
    zomi_picture reference;
    zomi_picture coded;
    int block_size;
    zomi_status expected;
};

TEST(Interface, EveryBadArgumentHasItsStatusAndLeavesNoResult) {
    // Only 4096 bytes back every case, while the oversized ones claim sides of ZOMI_MAX_SIDE + 1.
    // The sizes must therefore be refused before any pixel is read.
    static const std::vector<std::uint8_t> pixels(64 * 64, 100);
    const std::uint8_t* p = pixels.data();
    // Some rows pin down details. The stride -7 case starts at p + 63, so its last row begins at
    // 63 - 49 = 14, inside the buffer, and only the stride is at fault. PTRDIFF_MIN has no
    // positive counterpart, so it can't simply be negated. PTRDIFF_MAX / 4 overflows when
    // multiplied by 7 to reach the last row. Sizes 16x4 and 4x16 have equal pixel counts, so
    // comparing counts isn't enough. "coded too large" also differs in height, so the limit takes
    // precedence over the mismatch.
    const StatusCase cases[] = {
        {"null reference pixels", {nullptr, 8, 8, 0}, {p, 8, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"null coded pixels", {p, 8, 8, 0}, {nullptr, 8, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"zero width", {p, 0, 8, 0}, {p, 0, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"negative height", {p, 8, -1, 0}, {p, 8, -1, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"block size 0", {p, 8, 8, 0}, {p, 8, 8, 0}, 0, ZOMI_INVALID_ARGUMENT},
        {"negative block size", {p, 8, 8, 0}, {p, 8, 8, 0}, -8, ZOMI_INVALID_ARGUMENT},
        {"stride shorter than a row", {p, 8, 8, 7}, {p, 8, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"negative stride shorter than a row", {p, 8, 8, 0}, {p + 63, 8, 8, -7}, 8, ZOMI_INVALID_ARGUMENT},
        {"stride of the most negative value", {p, 8, 8, PTRDIFF_MIN}, {p, 8, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"stride whose last row overflows", {p, 8, 8, PTRDIFF_MAX / 4}, {p, 8, 8, 0}, 8, ZOMI_INVALID_ARGUMENT},
        {"widths differ", {p, 8, 8, 0}, {p, 9, 8, 0}, 8, ZOMI_SIZE_MISMATCH},
        {"heights differ", {p, 8, 8, 0}, {p, 8, 7, 0}, 8, ZOMI_SIZE_MISMATCH},
        {"transposed sizes", {p, 16, 4, 0}, {p, 4, 16, 0}, 8, ZOMI_SIZE_MISMATCH},
        {"width too large", {p, ZOMI_MAX_SIDE + 1, 1, 0}, {p, ZOMI_MAX_SIDE + 1, 1, 0}, 8, ZOMI_TOO_LARGE},
        {"height too large", {p, 1, ZOMI_MAX_SIDE + 1, 0}, {p, 1, ZOMI_MAX_SIDE + 1, 0}, 8, ZOMI_TOO_LARGE},
        {"coded too large", {p, 8, 8, 0}, {p, 8, ZOMI_MAX_SIDE + 1, 0}, 8, ZOMI_TOO_LARGE},
    };
    for (const StatusCase& c : cases) {
        zomi_options options = zomi_default_options();
        options.block_size = c.block_size;
        zomi_result result;
        // Values that no refused call may leave behind: the NaN and the 0 checked below then prove
        // that the call wrote them.
        result.score = 1.0;
        result.out_of_range = 7;
        EXPECT_EQ(zomi_score(&c.reference, &c.coded, &options, &result), c.expected) << c.what;
        EXPECT_TRUE(std::isnan(result.score)) << c.what;
        EXPECT_TRUE(std::isnan(result.factors[0])) << c.what;
        EXPECT_EQ(result.out_of_range, 0u) << c.what;
    }
}

TEST(Interface, ACallPrintsNothingEvenWithFactorsOutOfRange) {
    // The program warns about this pair's weighted factors; the library only sets their bits.
    const Picture reference = sample_picture("astronaut");
    const Picture coded = sample_picture("astronaut-q10");
    // Capturing starts after the pictures are loaded and ends before the first check, so only the
    // call's own output is held.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const FullResult full = score_with_maps(reference.view(), coded.view(), 8);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(full.status, ZOMI_OK);
    // Makes sure the pair really has factors out of range; without that, the empty output would
    // not show what this test is about.
    EXPECT_NE(full.result.out_of_range, 0u);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(Interface, NullPointersAreInvalidArguments) {
    const std::vector<std::uint8_t> pixels(16, 9);
    const zomi_picture picture{pixels.data(), 4, 4, 0};
    zomi_result result;
    // Each call has exactly one null where a pointer is required, so each of the three is refused
    // on its own account. The null options are allowed and play no part.
    EXPECT_EQ(zomi_score(nullptr, &picture, nullptr, &result), ZOMI_INVALID_ARGUMENT);
    EXPECT_EQ(zomi_score(&picture, nullptr, nullptr, &result), ZOMI_INVALID_ARGUMENT);
    // With no result to fill in, the status is the only answer the call can give.
    EXPECT_EQ(zomi_score(&picture, &picture, nullptr, nullptr), ZOMI_INVALID_ARGUMENT);
}

TEST(Interface, TheLargestSideIsAccepted) {
    // One row of the largest width (and one column of the largest height) is scored.
    const Picture row = make_reference(ZOMI_MAX_SIDE, 1, 2);
    const Picture coded_row = make_coded(row, Coding::noise, 8, 2);
    zomi_result result;
    const zomi_picture r = row.view(), c = coded_row.view();
    EXPECT_EQ(zomi_score(&r, &c, nullptr, &result), ZOMI_OK);
    EXPECT_TRUE(std::isfinite(result.score));
    // Turned on its side, the same pair puts the largest value on the height, which has a check of
    // its own.
    const Picture column = transposed(row), coded_column = transposed(coded_row);
    const zomi_picture rc = column.view(), cc = coded_column.view();
    EXPECT_EQ(zomi_score(&rc, &cc, nullptr, &result), ZOMI_OK);
    EXPECT_TRUE(std::isfinite(result.score));
}

TEST(Interface, EveryStatusHasItsOwnSentence) {
    const zomi_status statuses[] = {ZOMI_OK, ZOMI_INVALID_ARGUMENT, ZOMI_SIZE_MISMATCH, ZOMI_TOO_LARGE,
                                    ZOMI_NO_MEMORY, ZOMI_TRANSFORM_FAILED, ZOMI_INTERRUPTED, ZOMI_NO_REFERENCE};
    // A set drops duplicates, so its size equals the number of statuses only if no two share a
    // sentence. A new status has to be added to the list above to be covered.
    std::set<std::string> sentences;
    for (zomi_status status : statuses) {
        const std::string sentence = zomi_status_message(status);
        EXPECT_FALSE(sentence.empty());
        EXPECT_NE(sentence.back(), '.') << sentence;
        sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), std::size(statuses));
    EXPECT_STREQ(zomi_status_message(ZOMI_NO_MEMORY), "can't allocate memory");
    // The limit is written out in the sentence, so a change of ZOMI_MAX_SIDE has to be matched
    // both in the library's text and here.
    EXPECT_STREQ(zomi_status_message(ZOMI_TOO_LARGE), "a side of a picture is larger than 16383");
    // Values that no status has still get a sentence: the C test program passes them (C++ lets
    // a zomi_status hold only 0 to 7, all of them statuses).
}

TEST(Interface, VersionIsTheHeadersNumbers) {
    char expected[32];
    // The numbers come from the header this test was compiled with, the other string from the
    // linked library, so a header and a library of different versions fail here.
    std::snprintf(expected, sizeof expected, "%d.%d.%d", ZOMI_VERSION_MAJOR, ZOMI_VERSION_MINOR, ZOMI_VERSION_PATCH);
    EXPECT_STREQ(zomi_version(), expected);
}

}  // namespace
