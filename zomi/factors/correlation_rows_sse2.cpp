// Factor 4 in SSE2 registers: two pixels per register, available on every x86-64 processor, with
// std::pow for the lag terms.
#if defined(__x86_64__)

#include <cstdint>

#include <emmintrin.h>

#include "factors/correlation_rows.h"

#define LANE_TARGET

namespace {
// Groups of two registers; the window's values loaded where they are used (too few registers
// to hold them all).
constexpr int group_vectors = 2;
constexpr bool window_in_registers = false;


using V = __m128d;
constexpr int lanes = 2;                        // doubles per SSE2 register
constexpr int lane_bytes = 16;

inline V vzero() { return _mm_setzero_pd(); }
inline V vload(const double* p) { return _mm_loadu_pd(p); }
inline void vstoreu(double* p, V v) { _mm_storeu_pd(p, v); }
inline void vstore(double* p, V v) { _mm_store_pd(p, v); }
inline V vset1(double x) { return _mm_set1_pd(x); }
inline V vadd(V a, V b) { return _mm_add_pd(a, b); }
inline V vsub(V a, V b) { return _mm_sub_pd(a, b); }
inline V vmul(V a, V b) { return _mm_mul_pd(a, b); }
inline V vdiv(V a, V b) { return _mm_div_pd(a, b); }

// The values at p, p + stride in the lanes of a register: one load where they are neighbours.
inline V lane_values(const double* p, long stride) {
    if (stride == 1) return _mm_loadu_pd(p);
    return _mm_set_pd(p[stride], p[0]);
}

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

void correlation_lanes_sse2(const double* origin, long lane_stride, long row_stride, const ClippedWindow& window_shape,
                            double* const terms[]) {
    correlation_lanes_in_lanes(origin, lane_stride, row_stride, window_shape, terms);
}

int correlation_row_sse2(Plane error, int width, int row, double* map_row) {
    return correlation_row_in_lanes(error, width, row, map_row);
}

#endif
