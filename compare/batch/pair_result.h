// The outcome of scoring one pair: every frame's factors and score, or the message of its fault.
#pragma once

#include <string>
#include <vector>

#include "zomi.h"

// The score of one plane (grey, Cb or Cr) of a frame.
struct PlaneScore {
    double factors[ZOMI_FACTOR_COUNT] = {};
    double weighted[ZOMI_FACTOR_COUNT] = {};
    double score = 0.0;
    unsigned out_of_range = 0;  // bit k-1: weighted factor k outside its design range
};

// A frame's grey score, the headline, and with --chroma its Cb and Cr scores.
struct FrameScore : PlaneScore {
    PlaneScore chroma[2];  // Cb, Cr; meaningful when PairResult::chroma
};

// Copies a libzomi result (zomi_result, zomi_engine_result) into a caller's score of the same
// fields (PlaneScore, the Python module's Result, the other library result): factors, weighted
// factors, score, range bits.
template <class Score, class LibraryResult>
void copy_scores(const LibraryResult& scored, Score& score) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        score.factors[k] = scored.factors[k];
        score.weighted[k] = scored.weighted[k];
    }
    score.score = scored.score;
    score.out_of_range = scored.out_of_range;
}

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
    bool colour = false;             // either picture is in colour
    bool chroma = false;             // the frames carry Cb and Cr scores (--chroma)
    bool jpeg_y = false;             // a colour JPEG's grey is its own Y channel (--jpeg-y)
    std::vector<FrameScore> frames;  // one entry for a still picture
};

// Index of the frame with the lowest score (the first of equals); 0 when there is none.
std::size_t lowest_frame(const PairResult& result);

// The mean of each factor, weighted factor and the score over the frames, per plane; the mean's
// out_of_range bits are those of its own weighted factors (a mean inside the design range has
// none, whatever its frames have).
FrameScore mean_over_frames(const PairResult& result);
