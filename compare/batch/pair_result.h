// The outcome of scoring one pair: every frame's factors and score, or the message of its fault.
#pragma once

#include <string>
#include <vector>

#include "zomi.h"

struct FrameScore {
    double factors[ZOMI_FACTOR_COUNT] = {};
    double weighted[ZOMI_FACTOR_COUNT] = {};
    double score = 0.0;
    unsigned out_of_range = 0;  // bit k-1: weighted factor k outside its design range
};

struct PairResult {
    std::string reference;
    std::string coded;
    std::string error;               // empty: scored
    std::vector<std::string> notes;  // for standard error, before the result
    int width = 0;
    int height = 0;
    int block_size = 0;
    bool sequence = false;           // scored frame by frame (a video input)
    // The luma range of each Y4M side ("limited": expanded to full before scoring; "full"),
    // empty for a side in another format (whose grey is full range).
    std::string reference_range;
    std::string coded_range;
    std::vector<FrameScore> frames;  // one entry for a still picture
};

// Index of the frame with the lowest score (the first of equals); 0 when there is none.
std::size_t lowest_frame(const PairResult& result);

// The mean of each factor, weighted factor and the score over the frames.
FrameScore mean_over_frames(const PairResult& result);
