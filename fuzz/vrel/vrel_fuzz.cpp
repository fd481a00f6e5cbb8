// libFuzzer target: the loader on the host stand-in with hostile host answers.
#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "vrel_case.h"

FUZZ_TARGET_FROM_CASE(run_vrel_case)
