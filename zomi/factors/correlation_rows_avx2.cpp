// Factor 4 in AVX2 registers: four pixels per register, with std::pow for the lag terms. Only the
// AVX2 instructions are enabled here (never fused multiply-add); the caller checks the processor
// before calling.
#if defined(__x86_64__)

#include <cstdint>

#define LANE_TARGET __attribute__((target("avx2")))

#include "factors/correlation_avx2_registers.h"
#include "factors/correlation_rows.h"

namespace {
// Groups of two registers; the window's values loaded where they are used (too few registers
// to hold them all).
constexpr int group_vectors = 2;
constexpr bool window_in_registers = false;


inline void lag_terms(const double* covariance, double* terms, int count) {
    pow_lag_terms(covariance, terms, count);
}

inline std::uint64_t lag_terms_start(const double* covariance, double* terms, int count) {
    pow_lag_terms(covariance, terms, count);
    return 0;
}

inline void lag_terms_finish(const double*, double*, std::uint64_t) {}

}  // namespace

#include "factors/correlation_lanes.h"

LANE_TARGET void correlation_lanes_avx2(const double* origin, long lane_stride, long row_stride,
                                        const ClippedWindow& window_shape, double* const terms[]) {
    correlation_lanes_in_lanes(origin, lane_stride, row_stride, window_shape, terms);
}

LANE_TARGET int correlation_row_avx2(Plane error, int width, int row, double* map_row) {
    return correlation_row_in_lanes(error, width, row, map_row);
}

#endif
