// The summaries of a video's frames: the lowest frame and the mean.
#include "pair_result.h"

// The strict comparison keeps the first of equal scores. With no frames the result is still 0, so
// check for an empty list before indexing with it.
std::size_t lowest_frame(const PairResult& result) {
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < result.frames.size(); ++i)
        if (result.frames[i].score < result.frames[lowest].score) lowest = i;
    return lowest;
}

namespace {

void add(PlaneScore& sum, const PlaneScore& plane) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        sum.factors[k] += plane.factors[k];
        sum.weighted[k] += plane.weighted[k];
    }
    sum.score += plane.score;
}

void divide(PlaneScore& sum, double count) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        sum.factors[k] /= count;
        sum.weighted[k] /= count;
    }
    sum.score /= count;
    // Worked out after the division, from the averaged weighted factors; bits of single frames
    // can't be averaged or merged into it.
    sum.out_of_range = zomi_out_of_range(sum.weighted);
}

}  // namespace

FrameScore mean_over_frames(const PairResult& result) {
    FrameScore mean;
    // Returns all zeros, and keeps the count from being a zero divisor below.
    if (result.frames.empty()) return mean;
    for (const FrameScore& frame : result.frames) {
        // Adds only the grey part, which FrameScore inherits from PlaneScore; the two chroma
        // planes need their own sums.
        add(mean, frame);
        for (int c = 0; c < 2; ++c) add(mean.chroma[c], frame.chroma[c]);
    }
    const double count = static_cast<double>(result.frames.size());
    divide(mean, count);
    for (PlaneScore& plane : mean.chroma) divide(plane, count);
    return mean;
}
