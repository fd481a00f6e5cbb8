// The general butterfly's lanes in AVX2 registers (x86-64 only; call only where the processor
// has AVX2).
#pragma once

#include "general_run.h"

#if defined(__x86_64__)
namespace run_loops {

void butterfly_general_run_avx2(const GeneralRun<double>& run);
void butterfly_general_run_avx2(const GeneralRun<float>& run);

}  // namespace run_loops
#endif
