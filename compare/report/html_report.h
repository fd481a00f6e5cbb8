// zomi-compare --report FILE.html: one self-contained HTML page of the pairs scored (or of a
// video's frames) that opens in a browser without any network: the scores, each pair's pictures
// with a slider between them and its factor maps as overlays on their scales, the weighted factors
// against their design ranges, the warnings, a video's score curve, a batch's sortable table and
// its rate-quality curves. Pictures are embedded as data: URIs; the JSON output is embedded too,
// and every number the page shows carries its place in it.
#pragma once

#include <string>
#include <vector>

#include "batch/pair_result.h"
#include "options.h"

// The page for `results` (in input order), written to options.report_path. The pictures shown
// are decoded again and the frames shown scored again with their maps. Empty on success, else
// the message naming the file.
std::string write_html_report(const Options& options, const std::vector<PairResult>& results);

// The page itself.
std::string html_report_text(const Options& options, const std::vector<PairResult>& results);
