// The libFuzzer entry point of a target whose cases report failures as text: a non-empty text
// is printed and the process aborts, which the fuzzer records as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_TARGET_FROM_CASE(run_case)                                                \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        const std::string failure = run_case(data, size);                             \
        if (!failure.empty()) {                                                        \
            std::fprintf(stderr, "fuzz check failed: %s\n", failure.c_str());          \
            std::abort();                                                              \
        }                                                                              \
        return 0;                                                                      \
    }
