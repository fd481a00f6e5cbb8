// Factor 4 in AVX2 registers, four pixels per register, with the fast fourth root for the lag
// terms. The sums are the same AVX2 operations as on the std::pow path; fused multiply-add is
// enabled here only for the fourth root's explicit fused operations (the build never contracts).
// The caller checks the processor (AVX2 and FMA) before calling.
#if defined(__x86_64__)

#include <cstdint>

#define LANE_TARGET __attribute__((target("avx2,fma")))

#include "factors/correlation_avx2_registers.h"
#include "factors/correlation_rows.h"
#include "factors/fourth_root_lanes.h"

namespace {
// Groups of two registers; the window's values loaded where they are used (too few registers
// to hold them all).
constexpr int group_vectors = 2;
constexpr bool window_in_registers = false;


LANE_TARGET inline void lag_terms(const double* covariance, double* terms, int count) {
    fourth_roots_in_lanes(covariance, terms, count);
}

LANE_TARGET inline std::uint64_t lag_terms_start(const double* covariance, double* terms, int count) {
    return fourth_roots_registers(covariance, terms, count);
}

LANE_TARGET inline void lag_terms_finish(const double* covariance, double* terms, std::uint64_t hard) {
    hard_fourth_roots(covariance, terms, hard);
}

}  // namespace

#include "factors/correlation_lanes.h"

LANE_TARGET void correlation_lanes_avx2_fma(const double* origin, long lane_stride, long row_stride,
                                            const ClippedWindow& window_shape, double* const terms[]) {
    correlation_lanes_in_lanes(origin, lane_stride, row_stride, window_shape, terms);
}

LANE_TARGET int correlation_row_avx2_fma(Plane error, int width, int row, double* map_row) {
    return correlation_row_in_lanes(error, width, row, map_row);
}

#endif
