// Factor 4 over whole groups of neighbouring pixels at once: each SIMD lane is one pixel and
// carries out exactly the additions and multiplications of the per-pixel loop, in its order.
#pragma once

#include "planes/plane.h"

// The lag window reaches this far from its pixel in each direction (a 5 x 5 window).
inline constexpr int correlation_reach = 2;

// Each lag adds |covariance| to this power onto the pixel's local correlation.
inline constexpr double covariance_exponent = 0.25;

// The twelve lags (dy, dx) with dx > 0 or dy > 0, dy outer from -2, dx inner from 0.
inline constexpr int correlation_lag_count = 12;
struct CorrelationLag {
    int dy;
    int dx;
};
inline constexpr CorrelationLag correlation_lags[correlation_lag_count] = {
    {-2, 1}, {-2, 2}, {-1, 1}, {-1, 2}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};

// A pixel's 5 x 5 window clipped to the picture: rows top..bottom and columns left..right,
// relative to the pixel (top, left from -2 to 0; bottom, right from 0 to 2).
struct ClippedWindow {
    int top;
    int bottom;
    int left;
    int right;
};

// Pixels per register of the SIMD paths.
inline constexpr int sse2_lanes = 2;
inline constexpr int avx2_lanes = 4;
inline constexpr int avx512_lanes = 8;
inline constexpr int widest_lanes = avx512_lanes;   // the most pixels of any path's register

// terms[k] = guarded_pow(|covariance[k]|, 0.25) for k < count: one std::pow call per lag term.
void pow_lag_terms(const double* covariance, double* terms, int count);

#if defined(__x86_64__)
// For an inner row (2 <= row <= height - 3) adds the twelve lag terms onto map_row[c] for the
// columns c = 2, 3, ... in groups of two (SSE2), as long as a whole group lies at or before
// column width - 3, and the last few columns in a group that ends at width - 3 where the inner
// columns fill at least one group. Returns the first column it left to the per-pixel path.
int correlation_row_sse2(Plane error, int width, int row, double* map_row);

// The same with groups of four (AVX2), std::pow for the lag terms; only to be called where the
// processor has AVX2.
int correlation_row_avx2(Plane error, int width, int row, double* map_row);

// For two pixels whose windows have the same clipped shape, lane k's pixel at
// origin + k * lane_stride (rows row_stride apart): adds the twelve lag terms onto *terms[k].
// For the border pixels, whose windows are clipped: the pixels of a border row side by side
// (lane_stride 1), or those of a side column one above the other (lane_stride the width).
void correlation_lanes_sse2(const double* origin, long lane_stride, long row_stride, const ClippedWindow& window_shape,
                            double* const terms[]);

// The same for four pixels (AVX2); only to be called where the processor has AVX2.
void correlation_lanes_avx2(const double* origin, long lane_stride, long row_stride, const ClippedWindow& window_shape,
                            double* const terms[]);

// correlation_row_avx2 and correlation_lanes_avx2 with the fast fourth root for the lag terms: the
// same bits; only to be called where the processor has AVX2 and FMA.
int correlation_row_avx2_fma(Plane error, int width, int row, double* map_row);
void correlation_lanes_avx2_fma(const double* origin, long lane_stride, long row_stride,
                                const ClippedWindow& window_shape, double* const terms[]);

// The same two with eight pixels per register (AVX-512) and the fast fourth root in those
// registers: the same bits; only to be called where the processor has AVX-512F, AVX2 and FMA.
int correlation_row_avx512(Plane error, int width, int row, double* map_row);
void correlation_lanes_avx512(const double* origin, long lane_stride, long row_stride,
                              const ClippedWindow& window_shape, double* const terms[]);
#endif
