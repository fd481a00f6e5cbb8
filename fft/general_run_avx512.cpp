// The general butterfly's lanes in AVX-512 registers of 64 bytes. Only AVX-512 F is enabled
// here; the build's -ffp-contract=off keeps every product and sum apart (no fused
// multiply-add). The caller checks the processor before calling.
#include "general_run_avx512.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "butterflies.h"

#define FFT_RESTRICT __restrict__
#define GENERAL_LANE_TARGET __attribute__((target("avx512f")))
#define GENERAL_LANE_REGISTERS 32

namespace run_loops {
namespace {

typedef double general_lanes_vd __attribute__((vector_size(64)));
typedef float general_lanes_vf __attribute__((vector_size(64)));

// One broadcast load each.
GENERAL_LANE_TARGET inline general_lanes_vd general_lane_splat(const double* p) {
    return reinterpret_cast<general_lanes_vd>(_mm512_set1_pd(*p));
}
GENERAL_LANE_TARGET inline general_lanes_vf general_lane_splat(const float* p) {
    return reinterpret_cast<general_lanes_vf>(_mm512_set1_ps(*p));
}

#include "general_run_kernel.h"

}  // namespace

GENERAL_LANE_TARGET void butterfly_general_run_avx512(const GeneralRun<double>& run) { butterfly_general_lanes(run); }
GENERAL_LANE_TARGET void butterfly_general_run_avx512(const GeneralRun<float>& run) { butterfly_general_lanes(run); }

}  // namespace run_loops

#endif
