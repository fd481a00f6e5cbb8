// The fast fourth root in AVX2 registers with fused multiply-add, four values per register. Only
// to be included where the caller has checked the processor (fast_fourth_root_available); the
// fused operations below are the only ones in the build (everything else is compiled with
// -ffp-contract=off, and each product or sum here is one IEEE operation in round-to-nearest).
#pragma once
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "factors/luminance.h"

#define FOURTH_ROOT_TARGET __attribute__((target("avx2,fma")))

namespace {

// The values whose root the registers give: inside, every intermediate is finite and only the
// smallest terms of the residual can be subnormal (see below). Outside lie zero, whose root is 0,
// and the values that go to std::pow: subnormals, the far ends, infinities and NaN.
constexpr double root_range_low = 0x1p-1000;
constexpr double root_range_high = 0x1p+1000;
// A lane is safe when the rounding error of its last sum is at most this fraction of an ULP: just
// below 0.48 (by 2^-15.6), and a short binary fraction, so the bound below is an exact double.
constexpr double safe_rounding_ulps = 983.0 / 2048.0;
constexpr double ulp_in_first_binade = 0x1p-52;   // the ULP of the doubles in [1, 2)
constexpr std::int64_t exponent_field = 0x7ff0000000000000;
constexpr std::int64_t fraction_field = 0x000fffffffffffff;
constexpr int root_lanes = 4;

// The fourth roots of the four lanes of x (each >= 0, or NaN); `hard` gets all ones in the lanes
// whose root must be taken from std::pow instead. Zero lanes are not hard: their root is 0.
//
// Why a lane that is not hard has pow's bits (u = 2^-53, y* the exact root, ULP = ulp(y); the
// processor rounds to nearest and keeps subnormals, as it does unless a program changes that):
//  - y0 = sqrt(sqrt(x)), two correctly rounded roots: y0 = y* (1 + e0) with |e0| < 1.5 u + u^2,
//    so y0 is within 2 ULP of y*.
//  - p + pl = y0^2 and h + hl = p^2 exactly (the fused product's error term), and x - h is exact
//    (Sterbenz: h lies within a few ULP of x). So x - y0^4 = (x - h) - hl - 2 p pl - pl^2 is what
//    the residual sums; its terms are below 10 u x, and its five rounded operations lose less than
//    2^-100 x. Below x = 2^-970 the smaller terms, their sums and the residual itself can be
//    subnormal, each operation losing up to 2^-1075 more: in all less than 2^-72 x.
//  - step = residual / (4 p y0) is the Newton step for y^4 = x. Left out: its second-order term,
//    3/32 (x / y0^4 - 1)^2 y0 < 3.5 u^2 y*, and the relative error 3 u of p for y0^2 and of the
//    rounded product and quotient, < 5 u^2 y*. So y0 + step, as a real sum, lies within 2^-101 y*
//    of y*, under 2^-48 ULP (an error 2^-72 x of the residual moves it by 2^-74 y*, under
//    2^-21 ULP, in the subnormal case above).
//  - y = y0 + step rounded, and its rounding error e = step - (y - y0) is exact (Fast2Sum,
//    |step| < y0). Hence |y* - y| <= |e| + 2^-21 ULP.
//  - Where |e| <= (983 / 2048) ULP, |y* - y| < 0.48 ULP and every other double lies more than
//    0.52 ULP from y*, unless y is a power of two (the doubles below it are half an ULP apart).
//    The C library's pow (GNU libc's) is documented to err by less than 0.52 ULP in
//    round-to-nearest, so pow(x, 0.25) must be y itself. The other lanes (|e| larger, y a power of two, x outside the
//    range) are hard.
FOURTH_ROOT_TARGET inline __m256d fourth_root_lanes(__m256d x, __m256d& hard) {
    const __m256d all_ones = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d in_range = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(root_range_low), _CMP_GE_OQ),
                                           _mm256_cmp_pd(x, _mm256_set1_pd(root_range_high), _CMP_LE_OQ));
    const __m256d zero = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ);
    // Lanes outside the range take the root of 1 meanwhile, so that no operation is invalid.
    const __m256d a = _mm256_blendv_pd(_mm256_set1_pd(1.0), x, in_range);

    const __m256d y0 = _mm256_sqrt_pd(_mm256_sqrt_pd(a));
    const __m256d p = _mm256_mul_pd(y0, y0);
    const __m256d pl = _mm256_fmsub_pd(y0, y0, p);
    const __m256d h = _mm256_mul_pd(p, p);
    const __m256d hl = _mm256_fmsub_pd(p, p, h);
    const __m256d cross = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(p, p), pl), _mm256_mul_pd(pl, pl));
    const __m256d residual = _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(a, h), hl), cross);
    const __m256d slope = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), p), y0);
    const __m256d step = _mm256_div_pd(residual, slope);
    const __m256d y = _mm256_add_pd(y0, step);
    const __m256d rounding = _mm256_sub_pd(step, _mm256_sub_pd(y, y0));

    const __m256i y_bits = _mm256_castpd_si256(y);
    const __m256d binade = _mm256_castsi256_pd(_mm256_and_si256(y_bits, _mm256_set1_epi64x(exponent_field)));
    const __m256d safe_bound = _mm256_mul_pd(binade, _mm256_set1_pd(safe_rounding_ulps * ulp_in_first_binade));
    const __m256d rounding_size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), rounding);
    const __m256d near_midpoint = _mm256_cmp_pd(rounding_size, safe_bound, _CMP_GT_OQ);
    const __m256d power_of_two = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(y_bits, _mm256_set1_epi64x(fraction_field)), _mm256_setzero_si256()));
    const __m256d outside = _mm256_andnot_pd(in_range, all_ones);

    hard = _mm256_andnot_pd(zero, _mm256_or_pd(outside, _mm256_or_pd(near_midpoint, power_of_two)));
    return _mm256_and_pd(y, in_range);   // 0 for zero; the other lanes outside are hard
}

// The register half of the roots: roots[k] for k < count (a multiple of four, at most 64), the two
// arrays not overlapping, without a branch. Returns the mask of the hard values (bit k for value
// k), whose roots are still to be taken by hard_fourth_roots.
FOURTH_ROOT_TARGET inline std::uint64_t fourth_roots_registers(const double* values, double* roots, long count) {
    std::uint64_t hard_bits = 0;
    for (long k = 0; k < count; k += root_lanes) {
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_loadu_pd(values + k));
        __m256d hard;
        _mm256_storeu_pd(roots + k, fourth_root_lanes(magnitude, hard));
        hard_bits |= static_cast<std::uint64_t>(_mm256_movemask_pd(hard)) << k;
    }
    return hard_bits;
}

// The other half: roots[k] = guarded_pow(|values[k]|, 0.25) for the values marked in hard_bits.
inline void hard_fourth_roots(const double* values, double* roots, std::uint64_t hard_bits) {
    constexpr double exponent = 0.25;
    while (hard_bits != 0) {
        const long k = std::countr_zero(hard_bits);
        roots[k] = guarded_pow(std::fabs(values[k]), exponent);
        hard_bits &= hard_bits - 1;
    }
}

// roots[k] = guarded_pow(|values[k]|, 0.25) for k < count, a multiple of four; the two arrays must
// not overlap. Returns how many values were hard. The register work runs over a block of up to 64
// values without a branch, marking its hard values in one mask; then std::pow gives the roots of
// the marked values only.
FOURTH_ROOT_TARGET inline long fourth_roots_in_lanes(const double* values, double* roots, long count) {
    constexpr long block = 64;
    long hard_count = 0;
    for (long first = 0; first < count; first += block) {
        const long end = std::min(first + block, count);
        const std::uint64_t hard_bits = fourth_roots_registers(values + first, roots + first, end - first);
        hard_count += std::popcount(hard_bits);
        hard_fourth_roots(values + first, roots + first, hard_bits);
    }
    return hard_count;
}

}  // namespace

#endif
