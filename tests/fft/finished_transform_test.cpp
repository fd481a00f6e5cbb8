// The two-dimensional transform with a finishing step against fftn followed by the same step in
// a sweep of its own, bit for bit: shapes whose last dimension goes back in row pieces, whole
// lines, in place (too long for a tile), or not at all (length 1), both directions, a step on
// both parts and one on the real part only (declared so, which lets the last dimension form and
// reorder real parts alone, or not), on one thread and with workers on three; and the front
// end's refusals passed through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "dft_reference.h"
#include "fft.h"
#include "fft_finished.h"
#include "fft_internal.h"
#include "scratch.h"

namespace {

// An element-dependent product on both parts, as the weightings apply.
void write_weighted(void*, long element, long count, const double* from_re, const double* from_im, double* to_re,
                    double* to_im) {
    for (long k = 0; k < count; ++k) {
        const double q = 1.0 / static_cast<double>(3 + (element + k) % 7);
        to_re[k] = from_re[k] * q;
        to_im[k] = from_im[k] * q;
    }
}

// A product on the real part only; the imaginary part is not written.
void write_real_scaled(void* context, long, long count, const double* from_re, const double*, double* to_re,
                       double*) {
    const double factor = *static_cast<const double*>(context);
    for (long k = 0; k < count; ++k) to_re[k] = from_re[k] * factor;
}

struct Shape {
    int width;
    int height;
};

TEST(FinishedTransform, MatchesTheTransformThenTheStepBitForBit) {
    // Last dimensions of one general odd factor, of square factors around one (4, 251, 4), of a
    // square-free centre (2, 683; 2, 3, 5; 7, 11: a general factor before the last), and of the
    // radices 2 to 5 alone.
    const Shape shapes[] = {{1, 1},    {1, 9},   {9, 1},   {2, 2},    {12, 7},   {64, 64},    {33, 40},   {256, 3},
                            {101, 103}, {5, 2048}, {2, 1 << 19}, {3, 4016}, {4, 1366}, {6, 30}, {5, 77}, {3, 2039}};
    double factor = 1.0 / 84.0;
    const ElementFinish finishes[] = {
        {write_weighted, nullptr}, {write_real_scaled, &factor}, {write_real_scaled, &factor, true}};
    for (const Shape shape : shapes) {
        const std::size_t total = static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height);
        const Split<double> input = random_split<double>(total, static_cast<std::uint32_t>(shape.width * 7 + shape.height));
        for (const bool inverse : {false, true}) {
            for (int f = 0; f < 3; ++f) {
                const ElementFinish& finish = finishes[f];
                Split<double> expected = input;
                const int lengths[2] = {shape.width, shape.height};
                ASSERT_EQ(0, fftn(2, lengths, expected.re.data(), expected.im.data(), inverse ? -1 : 1, 0.0));
                finish.write(finish.context, 0, static_cast<long>(total), expected.re.data(), expected.im.data(),
                             expected.re.data(), expected.im.data());
                Split<double> fused = input;
                ASSERT_EQ(0, fft2_finished(fft_scratch, nullptr, shape.width, shape.height, fused.re.data(), fused.im.data(), inverse, finish));
                const char* what = f == 0 ? "both parts" : f == 1 ? "real part" : "real part, declared";
                EXPECT_EQ(0, std::memcmp(fused.re.data(), expected.re.data(), total * sizeof(double)))
                    << shape.width << " x " << shape.height << (inverse ? " inverse, " : " forward, ") << what;
                if (f == 0) {
                    EXPECT_EQ(0, std::memcmp(fused.im.data(), expected.im.data(), total * sizeof(double)))
                        << shape.width << " x " << shape.height << (inverse ? " inverse" : " forward");
                }
            }
        }
    }
    fftrelease();
}

// Three workers on threads of their own, each with its own scratch, taking items in turn.
class ThreadWorkers final : public FftWorkers {
public:
    int count() const override { return 3; }
    FftScratch& scratch(int worker) override { return scratch_[worker]; }
    void run(long items, void (*item)(void* context, long index, int worker), void* context) override {
        std::atomic<long> next{0};
        auto work = [&](int worker) {
            for (long i = next++; i < items; i = next++) item(context, i, worker);
        };
        std::thread second(work, 1), third(work, 2);
        work(0);
        second.join();
        third.join();
    }

private:
    FftScratch scratch_[3];
};

TEST(FinishedTransform, WorkersOnThreadsGiveTheSameBits) {
    ThreadWorkers workers;
    const Shape shapes[] = {{12, 7}, {64, 64}, {101, 103}, {300, 40}, {70, 1366}};
    double factor = 1.0 / 3.0;
    const ElementFinish finishes[] = {{write_weighted, nullptr}, {write_real_scaled, &factor, true}};
    for (const Shape shape : shapes) {
        const std::size_t total = static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height);
        const Split<double> input = random_split<double>(total, static_cast<std::uint32_t>(shape.width + shape.height));
        for (const bool inverse : {false, true}) {
            for (const ElementFinish& finish : finishes) {
                Split<double> expected = input;
                const int lengths[2] = {shape.width, shape.height};
                ASSERT_EQ(0, fftn(2, lengths, expected.re.data(), expected.im.data(), inverse ? -1 : 1, 0.0));
                finish.write(finish.context, 0, static_cast<long>(total), expected.re.data(), expected.im.data(),
                             expected.re.data(), expected.im.data());
                Split<double> fused = input;
                ASSERT_EQ(0, fft2_finished(workers.scratch(0), &workers, shape.width, shape.height, fused.re.data(),
                                           fused.im.data(), inverse, finish));
                EXPECT_EQ(0, std::memcmp(fused.re.data(), expected.re.data(), total * sizeof(double)))
                    << shape.width << " x " << shape.height << (finish.real_part_only ? ", real part" : "");
                if (!finish.real_part_only) {
                    EXPECT_EQ(0, std::memcmp(fused.im.data(), expected.im.data(), total * sizeof(double)))
                        << shape.width << " x " << shape.height;
                }
            }
        }
    }
    fftrelease();
}

TEST(FinishedTransform, RefusesWhatTheFrontEndRefusesWithItsMessage) {
    double re[4] = {1, 2, 3, 4}, im[4] = {0, 0, 0, 0};
    testing::internal::CaptureStderr();
    const int result = fft2_finished(fft_scratch, nullptr, -2, 2, re, im, false, ElementFinish{write_weighted, nullptr});
    EXPECT_EQ(result, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: fftn() - dimension error\n");
    EXPECT_EQ(re[0], 1.0);
}

}  // namespace
