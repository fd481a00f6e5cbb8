// The report's charts as inline SVG: the weighted factors against their design ranges, a video's
// per-frame score curve, and the rate-quality curve of a batch.
#pragma once

#include <string>
#include <vector>

#include "batch/pair_result.h"

// Five bars, one per weighted factor, each drawn against its design range (the dashed marks at
// plus and minus the range); a bar past its range is red. Bars left of the centre pull the score
// down.
std::string factor_chart_svg(const FrameScore& frame);

// The score of every frame of result `index` of the JSON output, with the mean as a dashed line,
// the minimum circled and the frames in `marked` (from 0) ringed.
std::string score_curve_svg(const PairResult& result, std::size_t index, const std::vector<std::size_t>& marked);

// One point of a rate-quality curve.
struct RatePoint {
    double bytes;        // the coded file's size
    double score;        // its score (a video's mean)
    std::size_t index;   // its result in the JSON output, from 0
    std::string label;   // the coded file's name
};

// The rate-quality curves, one per reference (each list sorted by size), score against file size.
std::string rate_quality_svg(const std::vector<std::vector<RatePoint>>& curves, const std::vector<std::string>& names);
