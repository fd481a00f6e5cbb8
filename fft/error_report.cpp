#include "error_report.h"

#include <cstdio>

#include "fft.h"

namespace {

FftErrorSink error_sink = nullptr;

}  // namespace

void fftseterrorsink(FftErrorSink sink) { error_sink = sink; }

void report_fft_error(const char* function_name, const char* problem) {
    if (error_sink == nullptr) {
        std::fprintf(stderr, "Error: %s() - %s\n", function_name, problem);
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Error: %s() - %s\n", function_name, problem);
    error_sink(line);
}
