// The weighting filters' use of the transform, against a stand-in that records its calls and can
// fail on a chosen one. This program is linked with the stand-in instead of the real front end.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "factors/weighting_filters.h"
#include "fft.h"
#include "fft_finished.h"
#include "plane_fixture.h"

namespace {

struct TransformCall {
    int dim_count;
    std::vector<int> lengths;
    int sign;
    double scaling;
    double finished_84 = 0.0;   // what a finishing step makes of a real part 84 at element 0
};

std::vector<TransformCall> transform_calls;
int failing_call = 0;   // 1-based number of the call that fails; 0: none fails

}  // namespace

int fftn_with(FftScratch&, FftWorkers*, int dim_count, const int lengths[], double[], double[], int sign,
              double scaling) {
    transform_calls.push_back({dim_count, std::vector<int>(lengths, lengths + dim_count), sign, scaling});
    if (static_cast<int>(transform_calls.size()) == failing_call) {
        std::fputs("Error: stand-in transform failed\n", stderr);
        return -1;
    }
    return 0;
}

// The same for the transform with a finishing step: the data stays as it is, then is finished.
int fft2_finished(FftScratch&, FftWorkers*, int width, int height, double real[], double imag[], bool inverse,
                  const ElementFinish& finish) {
    transform_calls.push_back({2, {width, height}, inverse ? -1 : 1, 0.0});
    double probe_re = 84.0, probe_im = 0.0, out_re = 0.0, out_im = 0.0;
    finish.write(finish.context, 0, 1, &probe_re, &probe_im, &out_re, &out_im);
    transform_calls.back().finished_84 = out_re;
    if (static_cast<int>(transform_calls.size()) == failing_call) {
        std::fputs("Error: stand-in transform failed\n", stderr);
        return -1;
    }
    finish.write(finish.context, 0, static_cast<long>(width) * height, real, imag, real, imag);
    return 0;
}

namespace {

using Filter = void (*)(Plane, int, int, double);
const Filter filters[] = {apply_lowpass_weighting, apply_bandpass_weighting};

// Forgets the recorded calls; no call fails.
void reset_stand_in() {
    transform_calls.clear();
    failing_call = 0;
}

class TransformUseTest : public testing::Test {
protected:
    void SetUp() override { reset_stand_in(); }
};

TEST_F(TransformUseTest, ForwardThenBackScaledByThePixelCount) {
    for (Filter filter : filters) {
        reset_stand_in();
        OwnedPlane plane(12, 7, 8);
        filter(plane.get(), 12, 7, 4.0);
        ASSERT_EQ(transform_calls.size(), 2u);
        EXPECT_EQ(transform_calls[0].dim_count, 2);
        EXPECT_EQ(transform_calls[0].lengths, (std::vector<int>{12, 7}));   // width varies fastest
        EXPECT_EQ(transform_calls[0].sign, 1);
        EXPECT_EQ(transform_calls[1].lengths, (std::vector<int>{12, 7}));
        EXPECT_EQ(transform_calls[1].sign, -1);
        // The inverse's finish is the division by the 84 samples, as a product by 1 / 84.
        EXPECT_EQ(transform_calls[1].finished_84, 84.0 * (1.0 / 84.0));
    }
}

TEST_F(TransformUseTest, EitherFailingTransformEndsTheFilterWithATransformFailure) {
    for (Filter filter : filters) {
        for (int call : {1, 2}) {
            reset_stand_in();
            failing_call = call;
            OwnedPlane plane(4, 4, 8);
            testing::internal::CaptureStderr();
            bool transform_failed = false;
            try {
                filter(plane.get(), 4, 4, 4.0);
            } catch (const EngineFailure& failure) {
                transform_failed = failure.error == EngineError::transform_failed;
            }
            // The filter adds no line of its own: the caller reports the failure.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: stand-in transform failed\n") << call;
            EXPECT_TRUE(transform_failed) << "failing call " << call;
            EXPECT_EQ(transform_calls.size(), static_cast<std::size_t>(call)) << "nothing runs after the failure";
        }
    }
}

}  // namespace
