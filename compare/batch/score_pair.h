// Scoring one pair: both inputs decoded, their sizes and frame counts matched, every frame scored
// with libzomi, and the factor maps written as heatmaps when asked for.
#pragma once

#include <memory>

#include "decode/input_file.h"
#include "options.h"
#include "pair_list.h"
#include "pair_result.h"

// Keeps the last reference decoded, so that one reference against many coded pictures is
// decoded once per process.
class ReferenceCache {
public:
    // The decoded reference at `path`, or its message in `error`.
    const InputFile* get(const std::string& path, const ReadSettings& settings, std::string& error);

private:
    std::string path_;
    std::string error_;
    std::unique_ptr<InputFile> file_;
};

// Scores pair number `index` (from 0) of `pair_count`.
PairResult score_pair(const PicturePair& pair, std::size_t index, std::size_t pair_count, const Options& options,
                      ReferenceCache& cache);
