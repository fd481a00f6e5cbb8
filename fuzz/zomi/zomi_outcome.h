// What every run of the zomi program must look like from outside, whatever its command line
// and files: it ends with status 0 and exactly one score line, or with status -1 (255) and
// either the usage text alone or one closing "Error: " line; a factor-map file it leaves has
// the size of a picture.
#pragma once

#include <string>

#include "zomi_input.h"

struct ZomiOutcome {
    int status = 0;    // exit status 0..255, or 128 + signal number
    std::string out;   // standard output
    std::string err;   // standard error
};

// Checks the outcome of `run`, which ran in `folder`; returns an empty text when it is sound,
// otherwise what is wrong with it.
std::string check_zomi_outcome(const ZomiRun& run, const ZomiOutcome& outcome, const std::string& folder);
