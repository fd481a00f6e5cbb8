// The general butterfly's lanes in AVX2 registers. Only AVX2 itself is enabled here (never
// fused multiply-add); the caller checks the processor before calling.
#include "general_run_avx2.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "butterflies.h"

#define FFT_RESTRICT __restrict__
#define GENERAL_LANE_TARGET __attribute__((target("avx2")))
#define GENERAL_LANE_REGISTERS 16

namespace run_loops {
namespace {

typedef double general_lanes_vd __attribute__((vector_size(32)));
typedef float general_lanes_vf __attribute__((vector_size(32)));

// One broadcast load each.
GENERAL_LANE_TARGET inline general_lanes_vd general_lane_splat(const double* p) {
    return reinterpret_cast<general_lanes_vd>(_mm256_broadcast_sd(p));
}
GENERAL_LANE_TARGET inline general_lanes_vf general_lane_splat(const float* p) {
    return reinterpret_cast<general_lanes_vf>(_mm256_broadcast_ss(p));
}

#include "general_run_kernel.h"

}  // namespace

GENERAL_LANE_TARGET void butterfly_general_run_avx2(const GeneralRun<double>& run) { butterfly_general_lanes(run); }
GENERAL_LANE_TARGET void butterfly_general_run_avx2(const GeneralRun<float>& run) { butterfly_general_lanes(run); }

}  // namespace run_loops

#endif
