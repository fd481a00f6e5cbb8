// The general butterfly's lanes in 16-byte registers, which every target has (SSE2 on x86-64).
#include "general_run.h"

#include <cstdint>
#include <type_traits>

#include "butterflies.h"

#define FFT_RESTRICT __restrict__
#define GENERAL_LANE_TARGET
#define GENERAL_LANE_REGISTERS 16

namespace run_loops {
namespace {

typedef double general_lanes_vd __attribute__((vector_size(16)));
typedef float general_lanes_vf __attribute__((vector_size(16)));

inline general_lanes_vd general_lane_splat(const double* p) { return general_lanes_vd{*p, *p}; }
inline general_lanes_vf general_lane_splat(const float* p) { return general_lanes_vf{*p, *p, *p, *p}; }

#include "general_run_kernel.h"

}  // namespace

void butterfly_general_run_base(const GeneralRun<double>& run) { butterfly_general_lanes(run); }
void butterfly_general_run_base(const GeneralRun<float>& run) { butterfly_general_lanes(run); }

}  // namespace run_loops
