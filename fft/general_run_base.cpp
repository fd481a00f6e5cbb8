// The general butterfly's lanes in 16-byte registers, which every target has (SSE2 on x86-64).
#include "general_run.h"

#define FFT_RESTRICT __restrict__
#define GENERAL_LANE_BYTES 16
#define GENERAL_LANE_TARGET

namespace run_loops {
namespace {
#include "general_run_kernel.h"
}  // namespace

void butterfly_general_run_base(const GeneralRun<double>& run) { butterfly_general_lanes(run); }
void butterfly_general_run_base(const GeneralRun<float>& run) { butterfly_general_lanes(run); }

}  // namespace run_loops
