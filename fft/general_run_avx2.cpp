// The general butterfly's lanes in AVX2 registers. Only AVX2 itself is enabled here (never
// fused multiply-add); the caller checks the processor before calling.
#include "general_run_avx2.h"

#if defined(__x86_64__)

#define FFT_RESTRICT __restrict__
#define GENERAL_LANE_BYTES 32
#define GENERAL_LANE_TARGET __attribute__((target("avx2")))

namespace run_loops {
namespace {
#include "general_run_kernel.h"
}  // namespace

GENERAL_LANE_TARGET void butterfly_general_run_avx2(const GeneralRun<double>& run) { butterfly_general_lanes(run); }
GENERAL_LANE_TARGET void butterfly_general_run_avx2(const GeneralRun<float>& run) { butterfly_general_lanes(run); }

}  // namespace run_loops

#endif
