// The transform's error lines: "Error: NAME() - PROBLEM\n", to standard error or to a sink.
#pragma once

#include "fft.h"

// Reports that entry point `function_name` failed with `problem`, to `sink` (null: standard error).
void report_fft_error(FftErrorSink sink, const char* function_name, const char* problem);
