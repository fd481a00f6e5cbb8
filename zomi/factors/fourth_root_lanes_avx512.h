// The fast fourth root in AVX-512 registers, eight values per register: the operations of
// fourth_root_lanes (fourth_root_lanes.h) on each lane, in the same order, so the same bits and the
// same hard values; the lane tests are mask registers. Only to be included where the caller has
// checked the processor (wide_fourth_root_available).
#pragma once
#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "factors/fourth_root_lanes.h"

#define WIDE_ROOT_TARGET __attribute__((target("avx512f,avx2,fma")))

namespace {

constexpr int wide_root_lanes = 8;

// The fourth roots of the eight lanes of x (each >= 0, or NaN); `hard` gets the lanes whose root
// must be taken from std::pow instead. The error argument is the one above fourth_root_lanes.
WIDE_ROOT_TARGET inline __m512d fourth_root_lanes_wide(__m512d x, __mmask8& hard) {
    const __mmask8 in_range = _mm512_cmp_pd_mask(x, _mm512_set1_pd(root_range_low), _CMP_GE_OQ) &
                              _mm512_cmp_pd_mask(x, _mm512_set1_pd(root_range_high), _CMP_LE_OQ);
    const __mmask8 zero = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_EQ_OQ);
    // Lanes outside the range take the root of 1 meanwhile, so that no operation is invalid.
    const __m512d a = _mm512_mask_blend_pd(in_range, _mm512_set1_pd(1.0), x);

    // The square roots through their zero-masked form, all lanes kept: the plain form's header
    // leaves its unused source undefined, which GCC 12 warns about.
    const __mmask8 every_lane = 0xff;
    const __m512d y0 = _mm512_maskz_sqrt_pd(every_lane, _mm512_maskz_sqrt_pd(every_lane, a));
    const __m512d p = _mm512_mul_pd(y0, y0);
    const __m512d pl = _mm512_fmsub_pd(y0, y0, p);
    const __m512d h = _mm512_mul_pd(p, p);
    const __m512d hl = _mm512_fmsub_pd(p, p, h);
    const __m512d cross = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(p, p), pl), _mm512_mul_pd(pl, pl));
    const __m512d residual = _mm512_sub_pd(_mm512_sub_pd(_mm512_sub_pd(a, h), hl), cross);
    const __m512d slope = _mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(4.0), p), y0);
    const __m512d step = _mm512_div_pd(residual, slope);
    const __m512d y = _mm512_add_pd(y0, step);
    const __m512d rounding = _mm512_sub_pd(step, _mm512_sub_pd(y, y0));

    const __m512i y_bits = _mm512_castpd_si512(y);
    const __m512d binade = _mm512_castsi512_pd(_mm512_and_si512(y_bits, _mm512_set1_epi64(exponent_field)));
    const __m512d safe_bound = _mm512_mul_pd(binade, _mm512_set1_pd(safe_rounding_ulps * ulp_in_first_binade));
    const __m512d rounding_size = _mm512_abs_pd(rounding);
    const __mmask8 near_midpoint = _mm512_cmp_pd_mask(rounding_size, safe_bound, _CMP_GT_OQ);
    const __mmask8 power_of_two =
        _mm512_cmpeq_epi64_mask(_mm512_and_si512(y_bits, _mm512_set1_epi64(fraction_field)), _mm512_setzero_si512());

    hard = static_cast<__mmask8>(~zero & (~in_range | near_midpoint | power_of_two));
    return _mm512_maskz_mov_pd(in_range, y);   // 0 for zero; the other lanes outside are hard
}

// The register half of the roots: roots[k] for k < count (a multiple of eight, at most 64), the two
// arrays not overlapping, without a branch. Returns the mask of the hard values (bit k for value
// k), whose roots are still to be taken by hard_fourth_roots.
WIDE_ROOT_TARGET inline std::uint64_t fourth_roots_registers_wide(const double* values, double* roots, long count) {
    std::uint64_t hard_bits = 0;
    for (long k = 0; k < count; k += wide_root_lanes) {
        const __m512d magnitude = _mm512_abs_pd(_mm512_loadu_pd(values + k));
        __mmask8 hard;
        _mm512_storeu_pd(roots + k, fourth_root_lanes_wide(magnitude, hard));
        hard_bits |= static_cast<std::uint64_t>(hard) << k;
    }
    return hard_bits;
}

// roots[k] = guarded_pow(|values[k]|, 0.25) for k < count, a multiple of eight; the two arrays
// must not overlap. Returns how many values were hard. As fourth_roots_in_lanes, in blocks of 64.
WIDE_ROOT_TARGET inline long fourth_roots_in_wide_lanes(const double* values, double* roots, long count) {
    constexpr long block = 64;
    long hard_count = 0;
    for (long first = 0; first < count; first += block) {
        const long end = std::min(first + block, count);
        const std::uint64_t hard_bits = fourth_roots_registers_wide(values + first, roots + first, end - first);
        hard_count += std::popcount(hard_bits);
        hard_fourth_roots(values + first, roots + first, hard_bits);
    }
    return hard_count;
}

}  // namespace

#endif
