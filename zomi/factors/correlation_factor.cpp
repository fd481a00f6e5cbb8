#include <algorithm>
#include <cmath>

#include "factors/correlation_rows.h"
#include "factors/distortion_factors.h"
#include "factors/luminance.h"

namespace {

constexpr double covariance_exponent = 0.25;

// The row kernel of a SIMD path: adds the lag terms onto the inner columns from column 2 on and
// returns the first column it left.
using RowKernel = int (*)(Plane error, int width, int row, double* map_row);

// The row kernel of `path`, or none for the plain path (and on processors without SIMD paths).
RowKernel row_kernel(CorrelationPath path) {
#if defined(__x86_64__)
    if (path == CorrelationPath::sse2) return correlation_row_sse2;
    if (path == CorrelationPath::avx2) return correlation_row_avx2;
#else
    (void)path;
#endif
    return nullptr;
}

// Adds the local correlation onto map_row[c] for the columns first to last - 1.
void correlate_columns(Plane error, int width, int height, int row, int first, int last, double* map_row) {
    for (int c = first; c < last; ++c) {
        map_row[c] = local_correlation(error, width, height, row, c, map_row[c]);
    }
}

}  // namespace

LagSums lag_sums(Plane error, int width, int height, int row, int column, int dy, int dx) {
    const int top = std::max(row - correlation_reach, 0);
    const int bottom = std::min(row + correlation_reach, height - 1);
    const int left = std::max(column - correlation_reach, 0);
    const int right = std::min(column + correlation_reach, width - 1);

    LagSums sums{0.0, 0.0, 0.0, 0.0};
    for (int i = top + std::max(-dy, 0); i <= bottom - std::max(dy, 0); ++i) {
        const double* x_row = double_row(error, i);
        const double* y_row = double_row(error, i + dy);
        for (int j = left; j <= right - dx; ++j) {
            const double x = x_row[j];
            const double y = y_row[j + dx];
            sums.count = sums.count + 1.0;
            sums.sum_x = sums.sum_x + x;
            sums.sum_y = sums.sum_y + y;
            sums.sum_xy = sums.sum_xy + x * y;
        }
    }
    return sums;
}

double lag_covariance(const LagSums& sums) {
    if (!(sums.count > 1.0)) return 0.0;
    const double product_of_sums = sums.sum_x * sums.sum_y;
    return (sums.sum_xy - product_of_sums / sums.count) / (sums.count - 1.0);
}

double local_correlation(Plane error, int width, int height, int row, int column, double start) {
    double total = start;
    for (const CorrelationLag& lag : correlation_lags) {
        const double covariance = lag_covariance(lag_sums(error, width, height, row, column, lag.dy, lag.dx));
        total = total + guarded_pow(std::fabs(covariance), covariance_exponent);
    }
    return total;
}

bool correlation_path_available(CorrelationPath path) {
    switch (path) {
        case CorrelationPath::plain:
            return true;
#if defined(__x86_64__)
        case CorrelationPath::sse2:
            return true;   // part of every x86-64 processor
        case CorrelationPath::avx2:
            return __builtin_cpu_supports("avx2");
#endif
        default:
            return false;
    }
}

CorrelationPath widest_correlation_path() {
    for (CorrelationPath path : {CorrelationPath::avx2, CorrelationPath::sse2}) {
        if (correlation_path_available(path)) return path;
    }
    return CorrelationPath::plain;
}

double correlation_factor_along(CorrelationPath path, Plane error, Plane map, int width, int height) {
    const RowKernel kernel = row_kernel(path);
    double total = 0.0;
    for (int r = 0; r < height; ++r) {
        double* m = double_row(map, r);
        // Each pixel's terms depend on nothing but E and its own entry of M, so the inner part
        // of an inner row can go to the SIMD kernel and the rest of the row to the plain loop.
        const bool inner_row = r >= correlation_reach && r < height - correlation_reach;
        if (kernel != nullptr && inner_row && width > 2 * correlation_reach) {
            const int resumed = kernel(error, width, r, m);
            correlate_columns(error, width, height, r, 0, correlation_reach, m);
            correlate_columns(error, width, height, r, resumed, width, m);
        } else {
            correlate_columns(error, width, height, r, 0, width, m);
        }
        // The mean of |M| is summed row by row as the rows are finished: the same order as a
        // separate sweep over the whole map afterwards.
        for (int c = 0; c < width; ++c) total = total + std::fabs(m[c]);
    }
    const int pixel_count = width * height;
    return total / pixel_count;
}

double correlation_factor(Plane error, Plane map, int width, int height) {
    static const CorrelationPath widest = widest_correlation_path();
    return correlation_factor_along(widest, error, map, width, height);
}
