// Scoring a list of pairs, in this process or spread over worker processes.
#pragma once

#include <functional>
#include <vector>

#include "options.h"
#include "pair_list.h"
#include "pair_result.h"

using ResultSink = std::function<void(const PairResult&)>;

// Scores every pair and hands each result to `sink` in list order, as soon as it and all before
// it are known. With options.jobs above 1, or with a time limit, min(jobs, pairs) forked workers
// take the pairs one at a time. A worker that dies, is stopped (SIGSTOP) or runs over the time
// limit on a pair leaves that pair failed, its message naming the signal or the limit, and is
// replaced by a new worker while pairs remain.
void run_batch(const std::vector<PicturePair>& pairs, const Options& options, const ResultSink& sink);
