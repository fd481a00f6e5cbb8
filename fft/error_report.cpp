// The transform's error lines and the sink of the process-wide entry points.
#include "error_report.h"

#include <cstdio>

#include "scratch.h"

void fftseterrorsink(FftErrorSink sink) { fft_scratch.error_sink = sink; }

void report_fft_error(FftErrorSink sink, const char* function_name, const char* problem) {
    if (sink == nullptr) {
        std::fprintf(stderr, "Error: %s() - %s\n", function_name, problem);
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Error: %s() - %s\n", function_name, problem);
    sink(line);
}
