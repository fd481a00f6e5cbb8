// What every run of the zomi program must look like from outside, whatever its command line
// and files: it ends with status 0 and exactly one score line, or with status -1 (255) and
// either the usage text alone or one closing "Error: " line. Its folder afterwards: a completed
// run with a prefix has replaced the five map names with whole maps, and nothing else; a failed
// run has changed nothing (no input written, no map name touched, no temporary file left).
#pragma once

#include <map>
#include <string>

#include "zomi_input.h"

struct ZomiOutcome {
    int status = 0;    // exit status 0..255, or 128 + signal number
    std::string out;   // standard output
    std::string err;   // standard error
};

// Every entry under a folder by relative path: its kind, with a file's size and a digest of its
// bytes, or a link's target.
using ZomiFolder = std::map<std::string, std::string>;
ZomiFolder snapshot_zomi_folder(const std::string& folder);

// Checks the outcome of `run`, which ran in `folder` whose entries were `before`; returns an
// empty text when it is sound, otherwise what is wrong with it.
std::string check_zomi_outcome(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder,
                               const ZomiFolder& before);
