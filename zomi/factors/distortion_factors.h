// The five distortion factors, each computed from the planes the previous ones leave behind.
// `error` (E) and `map` (M) are double Planes shared by all five; `map` is the factor's map.
#pragma once

#include "planes/plane.h"

class Engine;
struct SizeWork;

// Viewing distance, in picture heights, at which both frequency weightings are evaluated.
inline constexpr double viewing_distance = 4.0;

// Factor 1's energy of the reference: the sum of its squared pixels in pixel order.
double reference_energy(Plane reference, int width, int height);

// Factor 1 on the engine: E = R - C in work.error, weighted; the squares in work.map when it is
// not null. `energy` is reference_energy() of R.
double weighted_error_factor(Engine& engine, SizeWork& work, Plane reference, Plane coded, double energy);

// Factor 2's energy of the reference: the sum of its squared luminances in pixel order.
double luminance_reference_energy(Plane reference, int width, int height);

// Both energies of the reference from one pass: the values of the two functions above.
struct ReferenceEnergies {
    double pixels;       // reference_energy()
    double luminances;   // luminance_reference_energy()
};
ReferenceEnergies reference_energies(Plane reference, int width, int height);

// Factor 2 on the engine, as factor 1; `energy` is luminance_reference_energy() of R.
double luminance_error_factor(Engine& engine, SizeWork& work, Plane reference, Plane coded, double energy);

// Factor 1: energy of the low-pass weighted error R - C relative to the energy of R; 0 if R is 0.
// Leaves the weighted error in `error` and its squares in `map`.
double weighted_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height);

// Factor 2: energy of the band-pass weighted luminance error at or above the visibility threshold,
// relative to the luminance energy of R; 0 if R is 0. Leaves the weighted error in `error`.
double luminance_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height);

// Sum of E^2 over the elements with |E| at or above the visibility threshold 1.0; `map` (unless
// null) receives E^2 there and 0 elsewhere.
double visible_error_energy(Plane error, Plane map, int width, int height);

// Factor 3: root of the squared mean squared jumps of `error` across the column and the row
// boundaries of the block grid; `map` must start at 0, or be null for no map. No boundaries for
// block_size <= 0.
double blocking_factor(Plane error, Plane map, int width, int height, int block_size);

// Sums over the pairs (E[i][j], E[i+dy][j+dx]) of one lag inside the clipped 5 x 5 window of a pixel.
struct LagSums {
    double count;     // number of pairs
    double sum_x;     // sum of E[i][j]
    double sum_y;     // sum of E[i+dy][j+dx]
    double sum_xy;    // sum of the products
};

// The pair sums of lag (dy, dx) in the 5 x 5 neighbourhood of (row, column), clipped to the plane.
LagSums lag_sums(Plane error, int width, int height, int row, int column, int dy, int dx);

// Sample covariance (Sxy - Sx Sy / n) / (n - 1) of the pairs, 0 for at most one pair.
double lag_covariance(const LagSums& sums);

// Sum over the twelve lags of |covariance|^(1/4) at (row, column), added onto `start`.
double local_correlation(Plane error, int width, int height, int row, int column, double start);

// The ways of computing factor 4; every available one gives the same bits. plain is the per-pixel
// loop; sse2 and avx2 sum two or four pixels per register and take the lag terms from std::pow;
// avx2_fma sums as avx2 does and takes the lag terms from the fast fourth root; avx512 does the
// same with eight pixels per register.
enum class CorrelationPath { plain, sse2, avx2, avx2_fma, avx512 };

// Whether `path` runs on this processor (plain always does; the others only on x86-64, avx2
// where the processor has AVX2, avx2_fma where it has AVX2 and FMA, avx512 where it has
// AVX-512F too).
bool correlation_path_available(CorrelationPath path);

// The widest path available on this processor: the one correlation_factor takes.
CorrelationPath widest_correlation_path();

// Factor 4 computed along `path`, which must be available; otherwise as correlation_factor.
double correlation_factor_along(CorrelationPath path, Plane error, Plane map, int width, int height);

// Adds the local correlation onto `map` for the rows first .. last - 1, along `path`.
void correlate_rows_along(CorrelationPath path, Plane error, Plane map, int width, int height, int first, int last);

// The mean of |map| over the plane, summed row by row.
double correlation_mean(Plane map, int width, int height);

// Factor 4: mean over the pixels of the local correlation, stored per pixel in `map` (from 0).
double correlation_factor(Plane error, Plane map, int width, int height);

// Factor 4 with the rows spread over the engine's workers: the same bits.
double correlation_factor(Engine& engine, Plane error, Plane map, int width, int height);

// Factor 5: contrast-weighted |error| over the union of the 9 x 9 neighbourhoods of the edge
// pixels (edges >= 400; `edges` an edge map, edge_map.h), inner rows and columns only, per edge
// pixel; `map` must start at 0.
double edge_error_factor(Plane reference, Plane error, Plane edges, Plane map, int width, int height);

// The same on the engine's calling thread (its visit order fixes the sum), stopping with
// EngineFailure{interrupted} when a stop is asked for.
double edge_error_factor(Engine& engine, Plane reference, Plane error, Plane edges, Plane map, int width, int height);

// Factor 5 without its map, the same bits: `marks` is a 1-byte plane of zeros, in which the walk
// marks the positions it has weighted.
double edge_error_factor_unmapped(Plane reference, Plane error, Plane edges, Plane marks, int width, int height);

// The same on the engine's calling thread, as edge_error_factor above.
double edge_error_factor_unmapped(Engine& engine, Plane reference, Plane error, Plane edges, Plane marks, int width,
                                  int height);
