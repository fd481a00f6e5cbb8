// The register operations of factor 4's AVX-512 path, eight pixels per register, for
// correlation_lanes.h. The including file defines LANE_TARGET (the instruction sets its functions
// are compiled for) first; every operation is the plain IEEE operation per lane, never fused.
#pragma once
#if defined(__x86_64__)

#include <immintrin.h>

namespace {

using V = __m512d;
constexpr int lanes = 8;                        // doubles per AVX-512 register
constexpr int lane_bytes = 64;

LANE_TARGET inline V vzero() { return _mm512_setzero_pd(); }
LANE_TARGET inline V vload(const double* p) { return _mm512_loadu_pd(p); }
LANE_TARGET inline void vstoreu(double* p, V v) { _mm512_storeu_pd(p, v); }
LANE_TARGET inline void vstore(double* p, V v) { _mm512_store_pd(p, v); }
LANE_TARGET inline V vset1(double x) { return _mm512_set1_pd(x); }
LANE_TARGET inline V vadd(V a, V b) { return _mm512_add_pd(a, b); }
LANE_TARGET inline V vsub(V a, V b) { return _mm512_sub_pd(a, b); }
LANE_TARGET inline V vmul(V a, V b) { return _mm512_mul_pd(a, b); }
LANE_TARGET inline V vdiv(V a, V b) { return _mm512_div_pd(a, b); }

// The values at p, p + stride, ... in the lanes of a register: one load where they are neighbours.
LANE_TARGET inline V lane_values(const double* p, long stride) {
    if (stride == 1) return _mm512_loadu_pd(p);
    return _mm512_set_pd(p[7 * stride], p[6 * stride], p[5 * stride], p[4 * stride], p[3 * stride], p[2 * stride],
                         p[stride], p[0]);
}

}  // namespace

#endif
