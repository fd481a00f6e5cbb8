// Scoring one pair: both inputs opened, their sizes and frame counts matched, every frame scored
// with libzomi (the frames of a video on several threads at once, read a few at a time), and the
// factor maps written as heatmaps when asked for.
#pragma once

#include <memory>

#include "decode/input_file.h"
#include "engines.h"
#include "options.h"
#include "pair_list.h"
#include "pair_result.h"

// Keeps the last still reference decoded, so that one reference against many coded pictures is
// decoded once per process and its reference-only work done once by the engine holding it. A
// video reference is opened again for each pair (its frames are read as they are scored),
// except from a stream, which can be read once. Also keeps the process's engines.
class ReferenceCache {
public:
    // The opened reference at `path`, or its message in `error`.
    InputFile* get(const std::string& path, const ReadSettings& settings, std::string& error);
    // A number naming the pixels of the reference last returned (a still picture), or 0.
    std::uint64_t reference_key() const { return key_; }
    Engines& engines() { return engines_; }

private:
    std::string path_;
    std::string error_;
    bool used_ = false;  // a video reference whose frames have been read
    std::unique_ptr<InputFile> file_;
    std::uint64_t loads_ = 0;
    std::uint64_t key_ = 0;
    Engines engines_;
};

// Scores pair number `index` (from 0) of `pair_count`. `show_frames`: draw a per-frame progress
// line on standard error (a terminal) while a video is scored.
PairResult score_pair(const PicturePair& pair, std::size_t index, std::size_t pair_count, const Options& options,
                      ReferenceCache& cache, bool show_frames = false);
