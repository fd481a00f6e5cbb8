// The inputs of a run and the output names that would replace one: every name zomi-compare may
// write (--output, --report, and each heatmap or composite in the folder of its prefix) is
// checked before the first pair is scored, and again as each file is created.
#pragma once

#include <string>
#include <vector>

#include "batch/pair_list.h"
#include "files/output_file.h"
#include "options.h"

// Records every picture the pairs name as the run's inputs (once, before workers start).
void set_run_inputs(const std::vector<PicturePair>& pairs);

// The run's inputs, as recorded by set_run_inputs().
const files::InputSet& run_inputs();

// Empty when no output name the run may write leads to an input or holds a FIFO, device or
// folder; else the message naming the first such name.
std::string check_run_outputs(const Options& options, std::size_t pair_count);

// The message of a failed output call.
std::string output_message(const files::OutputStatus& status);
