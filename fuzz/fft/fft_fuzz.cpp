// libFuzzer target: the transform's front ends and kernels with arbitrary arguments and data.
#include <cstddef>
#include <cstdint>

#include "fft_case.h"
#include "fuzz_entry.h"

FUZZ_TARGET_FROM_CASE(run_fft_case)
