// The libFuzzer entry point of a target whose cases report failures as text: a non-empty text
// is printed and the process aborts, which the fuzzer records as a finding. The text goes to
// the sanitizers' report stream, which stays open when the fuzzer silences the target's own
// standard error (-close_fd_mask=2).
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_TARGET_FROM_CASE(run_case)                                                \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        const std::string failure = run_case(data, size);                             \
        if (!failure.empty()) {                                                        \
            const std::string summary = "fuzz check failed: " + failure;               \
            __sanitizer_report_error_summary(summary.c_str());                         \
            std::abort();                                                              \
        }                                                                              \
        return 0;                                                                      \
    }
