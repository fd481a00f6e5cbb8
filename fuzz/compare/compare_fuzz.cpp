// libFuzzer target: zomi-compare's decoders and its pair-list reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "compare_case.h"
#include "fuzz_entry.h"

FUZZ_TARGET_FROM_CASE(run_compare_case)
