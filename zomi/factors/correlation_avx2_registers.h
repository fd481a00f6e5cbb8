// The register operations of factor 4's AVX2 paths, four pixels per register, for
// correlation_lanes.h. The including file defines LANE_TARGET (the instruction sets its functions
// are compiled for) first; every operation is the plain IEEE operation per lane, never fused.
#pragma once
#if defined(__x86_64__)

#include <immintrin.h>

namespace {

using V = __m256d;
constexpr int lanes = 4;                        // doubles per AVX2 register
constexpr int lane_bytes = 32;

LANE_TARGET inline V vzero() { return _mm256_setzero_pd(); }
LANE_TARGET inline V vload(const double* p) { return _mm256_loadu_pd(p); }
LANE_TARGET inline void vstoreu(double* p, V v) { _mm256_storeu_pd(p, v); }
LANE_TARGET inline void vstore(double* p, V v) { _mm256_store_pd(p, v); }
LANE_TARGET inline V vset1(double x) { return _mm256_set1_pd(x); }
LANE_TARGET inline V vadd(V a, V b) { return _mm256_add_pd(a, b); }
LANE_TARGET inline V vsub(V a, V b) { return _mm256_sub_pd(a, b); }
LANE_TARGET inline V vmul(V a, V b) { return _mm256_mul_pd(a, b); }
LANE_TARGET inline V vdiv(V a, V b) { return _mm256_div_pd(a, b); }

// The values at p, p + stride, ... in the lanes of a register: one load where they are neighbours.
LANE_TARGET inline V lane_values(const double* p, long stride) {
    if (stride == 1) return _mm256_loadu_pd(p);
    return _mm256_set_pd(p[3 * stride], p[2 * stride], p[stride], p[0]);
}

}  // namespace

#endif
