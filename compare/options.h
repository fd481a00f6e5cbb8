// zomi-compare's command line.
#pragma once

#include <string>
#include <vector>

#include "decode/decoded.h"

enum class OutputForm { text, json, csv };

struct Options {
    ReadSettings read;                  // --size, and the decoders' limits
    int block_size = 8;                 // --block
    OutputForm output = OutputForm::text;
    int jobs = 1;                       // --jobs (0 on the command line: one per usable processor)
    int threads = 0;                    // --threads: frames (or parts of one picture) scored at
                                        // once in each process; 0: the usable processors shared
                                        // among the worker processes
    bool heatmaps = false;              // --heatmap PREFIX given
    std::string heatmap_prefix;
    bool gate = false;                  // --min-score X given
    double min_score = 0.0;
    std::string pair_list;              // --pairs LIST ("-": standard input); empty: operands
    std::vector<std::string> operands;  // REFERENCE CODED...
};

// What reading the command line asks for.
enum class Action { run, help, version, usage_error };

// Reads argv into `options`. On Action::usage_error, `error` holds the message.
Action parse_command_line(int argc, char** argv, Options& options, std::string& error);

// The processors this process may run on, by its affinity mask (at least 1).
int usable_processors();

// The --help text.
extern const char help_text[];
