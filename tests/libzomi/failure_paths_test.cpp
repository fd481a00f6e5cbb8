// The library's failure paths, with the pipeline's plane allocation and transform replaced by
// stand-ins that can fail on a chosen call (this program is linked with them instead of the
// real ones). Every failure comes back as its status, prints nothing, leaves no plane behind
// and leaves the program's own settings and message printers as they were.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_report.h"
#include "fft.h"
#include "fft_finished.h"
#include "messages.h"
#include "planes/plane.h"
#include "program/settings.h"
#include "test_pictures.h"

namespace {

int allocation_count = 0;
int failing_allocation = 0;   // 1-based number of the allocation that fails; 0: none
int live_planes = 0;
int transform_count = 0;
int failing_transform = 0;    // 1-based number of the transform that fails; 0: none
int release_count = 0;

void reset_stand_ins() {
    allocation_count = failing_allocation = 0;
    transform_count = failing_transform = 0;
    release_count = 0;
}

}  // namespace

// The allocation of the real planes, counted, with a failure on demand reported as the real one does.
Plane alloc_plane(int width, int height, int element_size) {
    if (width <= 0 || height <= 0 || element_size <= 0) fatal(msg::no_memory);
    if (++allocation_count == failing_allocation) fatal(msg::no_memory);
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(element_size);
    Plane plane = static_cast<Plane>(std::calloc(static_cast<size_t>(height), sizeof(void*)));
    unsigned char* block = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(height), row_bytes));
    if (plane == nullptr || block == nullptr) std::abort();
    for (int i = 0; i < height; ++i) plane[i] = block + static_cast<size_t>(i) * row_bytes;
    ++live_planes;
    return plane;
}

void free_plane(Plane plane) {
    std::free(plane[0]);
    std::free(plane);
    --live_planes;
}

// A transform that leaves the data as it is, or fails as the real one does: its error line
// (through the real reporting), its scratch released, -1.
int fftn(int, const int[], double[], double[], int, double) {
    if (++transform_count == failing_transform) {
        report_fft_error("fftn", "dimension error");
        fftrelease();
        return -1;
    }
    return 0;
}

// The same for the transform with a finishing step, which then finishes the data in place.
int fft2_finished(int width, int height, double real[], double imag[], bool inverse, const ElementFinish& finish) {
    const int lengths[2] = {width, height};
    if (fftn(2, lengths, real, imag, inverse ? -1 : 1, 0.0) != 0) return -1;
    finish.write(finish.context, 0, static_cast<long>(width) * height, real, imag, real, imag);
    return 0;
}

void fftrelease() { ++release_count; }

namespace {

class FailurePaths : public testing::Test {
protected:
    void SetUp() override {
        reset_stand_ins();
        reference_ = make_reference(24, 16, 3);
        coded_ = make_coded(reference_, Coding::blocks, 8, 3);
    }

    // One call with every map asked for; checks that it printed nothing and left no plane.
    FullResult score() {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        FullResult full = score_with_maps(reference_.view(), coded_.view(), 8);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(live_planes, 0);
        return full;
    }

    Picture reference_;
    Picture coded_;
};

TEST_F(FailurePaths, EveryAllocationThatFailsIsNoMemory) {
    const FullResult good = score();
    ASSERT_EQ(good.status, ZOMI_OK);
    const int allocations = allocation_count;
    // The error plane, the factor map, two filters' imaginary planes and weight tables, the edge
    // map and five map pictures.
    EXPECT_EQ(allocations, 12);
    for (int n = 1; n <= allocations; ++n) {
        reset_stand_ins();
        failing_allocation = n;
        const FullResult failed = score();
        EXPECT_EQ(failed.status, ZOMI_NO_MEMORY) << "allocation " << n;
        EXPECT_TRUE(std::isnan(failed.result.score)) << "allocation " << n;
        EXPECT_GE(release_count, 1) << "the transform's scratch is given back after allocation " << n;
    }
    reset_stand_ins();
    const FullResult again = score();
    ASSERT_EQ(again.status, ZOMI_OK);
    EXPECT_TRUE(same_bits(again.result, good.result));
    EXPECT_EQ(again.maps, good.maps);
}

TEST_F(FailurePaths, EveryTransformThatFailsIsTransformFailed) {
    ASSERT_EQ(score().status, ZOMI_OK);
    ASSERT_EQ(transform_count, 4);   // forward and back for each of the two filters
    for (int n = 1; n <= 4; ++n) {
        reset_stand_ins();
        failing_transform = n;
        const FullResult failed = score();
        EXPECT_EQ(failed.status, ZOMI_TRANSFORM_FAILED) << "transform " << n;
        EXPECT_TRUE(std::isnan(failed.result.factors[0])) << "transform " << n;
        EXPECT_EQ(transform_count, n) << "nothing runs after the failed transform";
    }
}

TEST_F(FailurePaths, TheProgramsSettingsAndPrintersAreLeftAsTheyWere) {
    output_prefix = "maps/run";
    debug_level = 3;
    block_size = 5;
    picture_width = 7;
    picture_height = 9;
    failing_allocation = 2;
    EXPECT_EQ(score().status, ZOMI_NO_MEMORY);
    EXPECT_EQ(score().status, ZOMI_OK);
    EXPECT_STREQ(output_prefix, "maps/run");
    EXPECT_EQ(debug_level, 3);
    EXPECT_EQ(block_size, 5);
    EXPECT_EQ(picture_width, 7);
    EXPECT_EQ(picture_height, 9);

    // Outside a call, the pipeline's failures print and end the process again.
    EXPECT_EXIT(fatal(msg::no_memory), testing::ExitedWithCode(255), "^Error: can't allocate memory\\.\n$");
    EXPECT_EXIT(
        {
            report_fft_error("fftn", "dimension error");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^Error: fftn\\(\\) - dimension error\n$");
}

}  // namespace
