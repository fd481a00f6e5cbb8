#include "pair_result.h"

std::size_t lowest_frame(const PairResult& result) {
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < result.frames.size(); ++i)
        if (result.frames[i].score < result.frames[lowest].score) lowest = i;
    return lowest;
}

FrameScore mean_over_frames(const PairResult& result) {
    FrameScore mean;
    if (result.frames.empty()) return mean;
    for (const FrameScore& frame : result.frames) {
        for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
            mean.factors[k] += frame.factors[k];
            mean.weighted[k] += frame.weighted[k];
        }
        mean.score += frame.score;
        mean.out_of_range |= frame.out_of_range;
    }
    const double count = static_cast<double>(result.frames.size());
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        mean.factors[k] /= count;
        mean.weighted[k] /= count;
    }
    mean.score /= count;
    return mean;
}
