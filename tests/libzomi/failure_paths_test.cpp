// The library's failure paths, with the engine's plane allocation and transform replaced by
// stand-ins that can fail on a chosen call (this program is linked with them instead of the
// real ones). Every failure comes back as its status, prints nothing and leaves no plane behind.
// The program's settings are not linked in: the library's code does not use them.
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_report.h"
#include "fft.h"
#include "fft_finished.h"
#include "scratch.h"
#include "planes/plane.h"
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

// The planes' store with every allocation counted, failing on demand as the real one does.
struct PlaneStore::Blocks {};
PlaneStore::PlaneStore() : blocks_(nullptr) {}
PlaneStore::~PlaneStore() = default;
void PlaneStore::release_kept_blocks() { static_cast<void>(blocks_); }
PlaneStore& default_plane_store() {
    static PlaneStore store;
    return store;
}

Plane alloc_plane(PlaneStore&, int width, int height, int element_size) {
    if (width <= 0 || height <= 0 || element_size <= 0) throw std::bad_alloc();
    if (++allocation_count == failing_allocation) throw std::bad_alloc();
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(element_size);
    Plane plane = static_cast<Plane>(std::calloc(static_cast<size_t>(height), sizeof(void*)));
    unsigned char* block = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(height), row_bytes));
    if (plane == nullptr || block == nullptr) std::abort();
    for (int i = 0; i < height; ++i) plane[i] = block + static_cast<size_t>(i) * row_bytes;
    ++live_planes;
    return plane;
}

Plane alloc_plane(int width, int height, int element_size) {
    return alloc_plane(default_plane_store(), width, height, element_size);
}

void free_plane(Plane plane) {
    std::free(plane[0]);
    std::free(plane);
    --live_planes;
}

void release_kept_blocks() {}

// A transform that leaves the data as it is, or fails as the real one does: its error line
// (through the real reporting, to the scratch's sink), its scratch released, -1.
int fftn_with(FftScratch& scratch, FftWorkers*, int, const int[], double[], double[], int, double) {
    if (++transform_count == failing_transform) {
        report_fft_error(scratch.error_sink, "fftn", "dimension error");
        release_scratch(scratch);
        ++release_count;
        return -1;
    }
    return 0;
}

// The same for the transform with a finishing step, which then finishes the data in place.
int fft2_finished(FftScratch& scratch, FftWorkers* workers, int width, int height, double real[], double imag[],
                  bool inverse, const ElementFinish& finish) {
    const int lengths[2] = {width, height};
    if (fftn_with(scratch, workers, 2, lengths, real, imag, inverse ? -1 : 1, 0.0) != 0) return -1;
    finish.write(finish.context, 0, static_cast<long>(width) * height, real, imag, real, imag);
    return 0;
}

namespace {

class FailurePaths : public testing::Test {
protected:
    void SetUp() override {
        reset_stand_ins();
        reference_ = make_reference(24, 16, 3);
        coded_ = make_coded(reference_, Coding::blocks, 8, 3);
    }

    // One call with every map asked for (or none); checks that it printed nothing and left no plane.
    FullResult score(bool maps = true) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        FullResult full;
        if (maps) {
            full = score_with_maps(reference_.view(), coded_.view(), 8);
        } else {
            const zomi_picture reference = reference_.view(), coded = coded_.view();
            const zomi_options options = zomi_default_options();
            full.status = zomi_score(&reference, &coded, &options, &full.result);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(live_planes, 0);
        return full;
    }

    Picture reference_;
    Picture coded_;
};

TEST_F(FailurePaths, EveryAllocationThatFailsIsNoMemory) {
    struct Case {
        bool maps;
        int allocations;
    };
    // The error plane, the imaginary plane (which holds each map once its factor's transforms
    // are done), two weight tables and the edge map; the map pictures are stretched straight
    // into the caller's buffers. Without maps, factor 5's plane of marks besides.
    const Case cases[] = {{true, 5}, {false, 6}};
    for (const Case& c : cases) {
        reset_stand_ins();
        const FullResult good = score(c.maps);
        ASSERT_EQ(good.status, ZOMI_OK);
        const int allocations = allocation_count;
        EXPECT_EQ(allocations, c.allocations) << "maps " << c.maps;
        for (int n = 1; n <= allocations; ++n) {
            reset_stand_ins();
            failing_allocation = n;
            const FullResult failed = score(c.maps);
            EXPECT_EQ(failed.status, ZOMI_NO_MEMORY) << "allocation " << n << ", maps " << c.maps;
            EXPECT_TRUE(std::isnan(failed.result.score)) << "allocation " << n << ", maps " << c.maps;
        }
        reset_stand_ins();
        const FullResult again = score(c.maps);
        ASSERT_EQ(again.status, ZOMI_OK);
        EXPECT_TRUE(same_bits(again.result, good.result)) << "maps " << c.maps;
        EXPECT_EQ(again.maps, good.maps);
    }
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
        EXPECT_EQ(release_count, 1) << "the failing transform gives its scratch back";
    }
}

TEST(FailureReports, TheProcessWideTransformStillReportsOnStandardError) {
    // The transform's process-wide entry points still report on standard error.
    EXPECT_EXIT(
        {
            report_fft_error(nullptr, "fftn", "dimension error");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^Error: fftn\\(\\) - dimension error\n$");
}

}  // namespace
