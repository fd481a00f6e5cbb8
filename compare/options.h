// zomi-compare's command line.
#pragma once

#include <string>
#include <vector>

#include "decode/decoded.h"
#include "report/map_scale.h"
#include "zomi/processors.h"  // available_processors(): the default --jobs and --threads

enum class OutputForm { text, json, csv };

struct Options {
    ReadSettings read;                  // --size, --raw, --chroma, --jpeg-y, and the decoders' limits
    long long pixel_budget = default_pixel_budget;  // --max-pixels: shared by the workers
    int block_size = 8;                 // --block-size
    OutputForm output = OutputForm::text;
    int jobs = 1;                       // --jobs (0 on the command line: one per usable processor)
    int threads = 0;                    // --threads: frames (or parts of one picture) scored at
                                        // once in each process; 0: the usable processors shared
                                        // among the worker processes
    bool heatmaps = false;              // --heatmap PREFIX given
    std::string heatmap_prefix;
    std::string output_path;            // --output FILE: the results go there instead of standard output
    double time_limit = 0.0;            // --time-limit S: seconds a pair may take (0: no limit)
    bool composites = false;            // --composite PREFIX given
    std::string composite_prefix;
    ScaleMode map_scale = ScaleMode::fixed;  // --heatmap-scale
    bool overlay = false;               // --overlay: maps over the reference in grey
    std::size_t map_frames = 3;         // --map-frames: a video's lowest-scoring frames given maps (0: all)
    std::string report_path;            // --report FILE.html; empty: none
    std::size_t report_pairs = 12;      // --report-pairs: pairs of a batch shown whole (0: all)
    bool gate = false;                  // --min-score X given
    double min_score = 0.0;
    bool allow_out_of_range = false;    // --allow-out-of-range: the gate looks at the score alone
    std::string pair_list;              // --pairs LIST ("-": standard input); empty: operands
    std::vector<std::string> operands;  // REFERENCE CODED...
};

// What reading the command line asks for.
enum class Action { run, help, version, usage_error };

// Reads argv into `options`. On Action::usage_error, `error` holds the message.
Action parse_command_line(int argc, char** argv, Options& options, std::string& error);

// Shares the --max-pixels budget among the `workers` that decode at once: each picture's limit.
// Empty on success, else the message (a --size picture larger than its share).
std::string share_pixel_budget(Options& options, std::size_t workers);

// The --help text.
extern const char help_text[];
