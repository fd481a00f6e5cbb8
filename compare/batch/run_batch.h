// Scoring a list of pairs, in this process or spread over worker processes.
#pragma once

#include <functional>
#include <vector>

#include "options.h"
#include "pair_list.h"
#include "pair_result.h"

using ResultSink = std::function<void(const PairResult&)>;

// Scores every pair and hands each result to `sink` in list order, as soon as it and all before
// it are known. With options.jobs above 1, min(jobs, pairs) forked workers take the pairs one at
// a time; a worker that dies leaves its pair failed and the others go on.
void run_batch(const std::vector<PicturePair>& pairs, const Options& options, const ResultSink& sink);
