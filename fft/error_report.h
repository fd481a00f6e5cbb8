// The transform's error lines: "Error: NAME() - PROBLEM\n", to standard error or to the sink
// that fftseterrorsink() installed.
#pragma once

// Reports that entry point `function_name` failed with `problem`.
void report_fft_error(const char* function_name, const char* problem);
