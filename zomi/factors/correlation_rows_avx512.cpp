// Factor 4 in AVX-512 registers, eight pixels per register, with the fast fourth root for the lag
// terms. The sums are the operations of the AVX2 paths on wider registers; fused multiply-add is
// enabled here only for the fourth root's explicit fused operations (the build never contracts).
// The caller checks the processor (AVX-512F, AVX2 and FMA) before calling.
#if defined(__x86_64__)

#include <cstdint>

#define LANE_TARGET __attribute__((target("avx512f,avx2,fma")))

#include "factors/correlation_avx512_registers.h"
#include "factors/correlation_rows.h"
#include "factors/fourth_root_lanes_avx512.h"

namespace {
// Groups of one register, whose window of 25 values the 32 registers hold all at once.
constexpr int group_vectors = 1;
constexpr bool window_in_registers = true;


LANE_TARGET inline void lag_terms(const double* covariance, double* terms, int count) {
    fourth_roots_in_wide_lanes(covariance, terms, count);
}

LANE_TARGET inline std::uint64_t lag_terms_start(const double* covariance, double* terms, int count) {
    return fourth_roots_registers_wide(covariance, terms, count);
}

LANE_TARGET inline void lag_terms_finish(const double* covariance, double* terms, std::uint64_t hard) {
    hard_fourth_roots(covariance, terms, hard);
}

}  // namespace

#include "factors/correlation_lanes.h"

LANE_TARGET void correlation_lanes_avx512(const double* origin, long lane_stride, long row_stride,
                                          const ClippedWindow& window_shape, double* const terms[]) {
    correlation_lanes_in_lanes(origin, lane_stride, row_stride, window_shape, terms);
}

LANE_TARGET int correlation_row_avx512(Plane error, int width, int row, double* map_row) {
    return correlation_row_in_lanes(error, width, row, map_row);
}

#endif
