// The forms of the results on standard output: readable text, JSON and CSV. A writer is given
// the results in input order; scored pairs and failed pairs alike (a failed pair's message goes
// to standard error as well, and the text form shows nothing else for it).
#pragma once

#include <cstdio>
#include <memory>

#include "batch/pair_result.h"
#include "options.h"

// Version of the JSON document's layout, raised on any incompatible change.
inline constexpr int json_schema_version = 1;

class ResultWriter {
public:
    virtual ~ResultWriter() = default;
    virtual void begin() {}                              // before the first result
    virtual void write(const PairResult& result) = 0;  // one pair
    virtual void end() {}                                // after the last result
};

// A writer of `form` on `out`; `read` tells which optional CSV columns there are (--chroma's
// scores, --jpeg-y's grey source).
std::unique_ptr<ResultWriter> make_writer(OutputForm form, std::FILE* out, const ReadSettings& read = {});
