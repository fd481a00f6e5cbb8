// The general butterfly's lanes in AVX-512 registers (x86-64 only; call only where the
// processor has AVX-512 F).
#pragma once

#include "general_run.h"

#if defined(__x86_64__)
namespace run_loops {

void butterfly_general_run_avx512(const GeneralRun<double>& run);
void butterfly_general_run_avx512(const GeneralRun<float>& run);

}  // namespace run_loops
#endif
