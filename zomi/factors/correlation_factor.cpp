// Factor 4: spatially correlated error, from local covariances of the error with itself at
// twelve small lags; the plain per-pixel path and the choice of a SIMD path.
#include <algorithm>
#include <cmath>

#include "factors/correlation_rows.h"
#include "factors/distortion_factors.h"
#include "factors/factor_rows.h"
#include "factors/fourth_root.h"
#include "factors/luminance.h"

namespace {

// The row kernel of a SIMD path: adds the lag terms onto the inner columns of an inner row
// from column 2 on and returns the first column it left.
using RowKernel = int (*)(Plane error, int width, int row, double* map_row);

// The lane kernel of a SIMD path: the lag terms of `lanes` border pixels of one window shape.
using LaneKernel = void (*)(const double* origin, long lane_stride, long row_stride, const ClippedWindow& window_shape,
                            double* const terms[]);

// The kernels of a path; none for the plain path (and on processors without SIMD paths).
struct PathKernels {
    RowKernel row = nullptr;
    LaneKernel lanes = nullptr;
    int lane_count = 1;
};

PathKernels path_kernels(CorrelationPath path) {
    PathKernels kernels;
#if defined(__x86_64__)
    if (path == CorrelationPath::sse2) kernels = {correlation_row_sse2, correlation_lanes_sse2, sse2_lanes};
    if (path == CorrelationPath::avx2) kernels = {correlation_row_avx2, correlation_lanes_avx2, avx2_lanes};
    if (path == CorrelationPath::avx2_fma) {
        kernels = {correlation_row_avx2_fma, correlation_lanes_avx2_fma, avx2_lanes};
    }
    if (path == CorrelationPath::avx512) kernels = {correlation_row_avx512, correlation_lanes_avx512, avx512_lanes};
#else
    (void)path;
#endif
    return kernels;
}

// Adds the local correlation onto map_row[c] for the columns first to last - 1.
void correlate_columns(Plane error, int width, int height, int row, int first, int last, double* map_row) {
    for (int c = first; c < last; ++c) {
        map_row[c] = local_correlation(error, width, height, row, c, map_row[c]);
    }
}

// The window of (row, column) clipped to the picture, relative to the pixel.
ClippedWindow clipped_window(int width, int height, int row, int column) {
    return {std::max(row - correlation_reach, 0) - row, std::min(row + correlation_reach, height - 1) - row,
            std::max(column - correlation_reach, 0) - column, std::min(column + correlation_reach, width - 1) - column};
}

// The two columns at each end of the picture, whose windows are clipped at the sides.
constexpr int side_column_count = 2 * correlation_reach;
int side_column(int width, int k) {
    return k < correlation_reach ? k : width - side_column_count + k;
}

// Adds the lag terms onto the side columns of the rows first .. first + lane_count - 1, all
// inner rows: in each side column those pixels have the same window shape and lie one above the
// other, one register's lanes.
void correlate_side_columns(const PathKernels& kernels, Plane error, Plane map, int width, int height, int first) {
    double* const origin_row = double_row(error, first);
    for (int k = 0; k < side_column_count; ++k) {
        const int c = side_column(width, k);
        double* terms[widest_lanes];
        for (int lane = 0; lane < kernels.lane_count; ++lane) terms[lane] = double_row(map, first + lane) + c;
        kernels.lanes(origin_row + c, width, width, clipped_window(width, height, first, c), terms);
    }
}

// Adds the lag terms onto the inner columns of a border row, whose windows are clipped above or
// below: groups of neighbouring pixels in the lanes, the last few columns on the plain loop.
int correlate_border_row(const PathKernels& kernels, Plane error, int width, int height, int row, double* map_row) {
    const ClippedWindow shape = clipped_window(width, height, row, correlation_reach);
    const double* e = double_row(error, row);
    int c = correlation_reach;
    for (; c + kernels.lane_count - 1 <= width - 1 - correlation_reach; c += kernels.lane_count) {
        double* terms[widest_lanes];
        for (int lane = 0; lane < kernels.lane_count; ++lane) terms[lane] = map_row + c + lane;
        kernels.lanes(e + c, 1, width, shape, terms);
    }
    return c;
}

}  // namespace

void pow_lag_terms(const double* covariance, double* terms, int count) {
    for (int k = 0; k < count; ++k) terms[k] = guarded_pow(std::fabs(covariance[k]), covariance_exponent);
}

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
        case CorrelationPath::avx2_fma:
            return fast_fourth_root_available();
        case CorrelationPath::avx512:
            return wide_fourth_root_available();
#endif
        default:
            return false;
    }
}

CorrelationPath widest_correlation_path() {
    for (CorrelationPath path :
         {CorrelationPath::avx512, CorrelationPath::avx2_fma, CorrelationPath::avx2, CorrelationPath::sse2}) {
        if (correlation_path_available(path)) return path;
    }
    return CorrelationPath::plain;
}

void correlate_rows_along(CorrelationPath path, Plane error, Plane map, int width, int height, int first, int last) {
    const PathKernels kernels = path_kernels(path);
    // The SIMD kernels need at least one group of inner columns and distinct side columns.
    const bool simd = kernels.row != nullptr && width >= side_column_count + kernels.lane_count;
    // Groups of side columns stay within the rows asked for.
    const int last_inner_row = std::min(height - 1 - correlation_reach, last - 1);
    int side_columns_done_to = first - 1;   // the side columns of the inner rows up to this one are done
    for (int r = first; r < last; ++r) {
        double* m = double_row(map, r);
        // Each pixel's terms depend on nothing but E and its own entry of M, so the pixels of a
        // row can be done in any grouping: the inner part of inner rows by the row kernel, the
        // side columns of inner rows in groups of rows, the inner part of border rows in groups
        // of columns, and what is left on the plain loop.
        if (!simd) {
            correlate_columns(error, width, height, r, 0, width, m);
        } else if (r >= correlation_reach && r <= height - 1 - correlation_reach) {
            if (r > side_columns_done_to && r + kernels.lane_count - 1 <= last_inner_row) {
                correlate_side_columns(kernels, error, map, width, height, r);
                side_columns_done_to = r + kernels.lane_count - 1;
            }
            const int resumed = kernels.row(error, width, r, m);
            if (r > side_columns_done_to) {
                correlate_columns(error, width, height, r, 0, correlation_reach, m);
                correlate_columns(error, width, height, r, resumed, width, m);
            } else {
                correlate_columns(error, width, height, r, resumed, width - correlation_reach, m);
            }
        } else {
            const int resumed = correlate_border_row(kernels, error, width, height, r, m);
            correlate_columns(error, width, height, r, 0, correlation_reach, m);
            correlate_columns(error, width, height, r, resumed, width, m);
        }
    }
}

double correlation_mean(Plane map, int width, int height) {
    // The mean of |M| is summed row by row, column by column.
    double total = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* m = double_row(map, r);
        for (int c = 0; c < width; ++c) total = total + std::fabs(m[c]);
    }
    const int pixel_count = width * height;
    return total / pixel_count;
}

double correlation_factor_along(CorrelationPath path, Plane error, Plane map, int width, int height) {
    correlate_rows_along(path, error, map, width, height, 0, height);
    return correlation_mean(map, width, height);
}

double correlation_factor(Plane error, Plane map, int width, int height) {
    static const CorrelationPath widest = widest_correlation_path();
    return correlation_factor_along(widest, error, map, width, height);
}

double correlation_factor(Engine& engine, Plane error, Plane map, int width, int height) {
    static const CorrelationPath widest = widest_correlation_path();
    for_row_bands(engine, height, [&](int first, int last) {
        correlate_rows_along(widest, error, map, width, height, first, last);
    });
    return correlation_mean(map, width, height);
}
