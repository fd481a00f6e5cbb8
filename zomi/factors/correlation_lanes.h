// Factor 4 over groups of neighbouring pixels, one pixel per SIMD lane, written once for every
// instruction set. The including file defines, before including this header:
//   V, lanes, lane_bytes  the register type, its doubles and its bytes;
//   LANE_TARGET           the target attribute its functions are compiled for (or nothing);
//   vzero, vload, vstoreu, vstore, vset1, vadd, vsub, vmul, vdiv, lane_values
//                         the register operations, each the plain IEEE operation per lane.
// Everything here has internal linkage, so each instruction set gets its own copy.
#pragma once

#include <cmath>

#include "factors/correlation_rows.h"
#include "factors/luminance.h"

namespace {

constexpr int window = 2 * correlation_reach + 1;

// Running sums of one lag that several lags share: the x of the lags (dy, dx) with dy >= 0 are
// the same columns from the same first row, so the sum over fewer rows is a prefix of the sum
// over more, the very same additions; likewise the y of the lags with dy <= 0. after[i] holds a
// chain's value once window row i (of x, or of y) has been added.
template <int vectors>
struct Chain {
    V after[window][vectors];
};

enum Share { own, record, borrow };   // sums a chain itself, also records its prefixes, or reads them

// Forms the covariance of lag (dy, dx) for every lane of the group at column c, in each lane with
// the additions of the plain loop in their order: pairs by rows, columns inside. `x_share` and
// `y_share` say how Sx and Sy are had: summed here, summed and recorded into the chain, or taken
// from the chain that a longer lag recorded.
template <int vectors, int dy, int dx, Share x_share, Share y_share>
LANE_TARGET void lag_covariance(const double* const rows[window], int c, Chain<vectors>& x_chain, Chain<vectors>& y_chain,
                    double* covariance) {
    // Off the border the window is never clipped: window rows max(-dy, 0) to 4 - max(dy, 0),
    // window columns 0 to 4 - dx, so at least 3 x 3 pairs.
    constexpr int first_row = dy < 0 ? -dy : 0;
    constexpr int last_row = window - 1 - (dy > 0 ? dy : 0);
    constexpr int last_column = window - 1 - dx;
    V sum_x[vectors], sum_y[vectors], sum_xy[vectors];
    for (int v = 0; v < vectors; ++v) {
        sum_x[v] = vzero();
        sum_y[v] = vzero();
        sum_xy[v] = vzero();
    }
    for (int i = first_row; i <= last_row; ++i) {
        const double* x_row = rows[i] + c - correlation_reach;
        const double* y_row = rows[i + dy] + c - correlation_reach + dx;
        for (int j = 0; j <= last_column; ++j) {
            for (int v = 0; v < vectors; ++v) {
                const V x = vload(x_row + j + v * lanes);
                const V y = vload(y_row + j + v * lanes);
                if constexpr (x_share != borrow) sum_x[v] = vadd(sum_x[v], x);
                if constexpr (y_share != borrow) sum_y[v] = vadd(sum_y[v], y);
                sum_xy[v] = vadd(sum_xy[v], vmul(x, y));
            }
        }
        for (int v = 0; v < vectors; ++v) {
            if constexpr (x_share == record) x_chain.after[i][v] = sum_x[v];
            if constexpr (y_share == record) y_chain.after[i + dy][v] = sum_y[v];
        }
    }
    for (int v = 0; v < vectors; ++v) {
        if constexpr (x_share == borrow) sum_x[v] = x_chain.after[last_row][v];
        if constexpr (y_share == borrow) sum_y[v] = y_chain.after[last_row + dy][v];
    }
    constexpr double count = static_cast<double>((last_row - first_row + 1) * (last_column + 1));
    const V n = vset1(count);
    const V n_less_one = vset1(count - 1.0);
    for (int v = 0; v < vectors; ++v) {
        const V centred = vsub(sum_xy[v], vdiv(vmul(sum_x[v], sum_y[v]), n));
        vstoreu(covariance + v * lanes, vdiv(centred, n_less_one));
    }
}

// Adds the twelve lag terms onto map_row[c .. c + vectors * lanes - 1]. `rows` are the five
// window rows of the row, top first. Summing `vectors` registers side by side keeps several
// independent chains of additions in flight.
template <int vectors>
LANE_TARGET void correlate_group(const double* const rows[window], int c, double* map_row) {
    constexpr int width = vectors * lanes;
    // covariance[k] belongs to lag k of correlation_lags: (-2,1), (-2,2), (-1,1), (-1,2),
    // (0,1), (0,2), (1,0), (1,1), (1,2), (2,0), (2,1), (2,2). The lags that record a chain
    // come before those that borrow from it.
    alignas(lane_bytes) double covariance[correlation_lag_count][width];
    Chain<vectors> x_chain, y_chain;
    lag_covariance<vectors, 1, 0, record, own>(rows, c, x_chain, y_chain, covariance[6]);
    lag_covariance<vectors, 2, 0, borrow, own>(rows, c, x_chain, y_chain, covariance[9]);
    lag_covariance<vectors, 0, 1, record, record>(rows, c, x_chain, y_chain, covariance[4]);
    lag_covariance<vectors, -2, 1, own, borrow>(rows, c, x_chain, y_chain, covariance[0]);
    lag_covariance<vectors, -1, 1, own, borrow>(rows, c, x_chain, y_chain, covariance[2]);
    lag_covariance<vectors, 1, 1, borrow, own>(rows, c, x_chain, y_chain, covariance[7]);
    lag_covariance<vectors, 2, 1, borrow, own>(rows, c, x_chain, y_chain, covariance[10]);
    lag_covariance<vectors, 0, 2, record, record>(rows, c, x_chain, y_chain, covariance[5]);
    lag_covariance<vectors, -2, 2, own, borrow>(rows, c, x_chain, y_chain, covariance[1]);
    lag_covariance<vectors, -1, 2, own, borrow>(rows, c, x_chain, y_chain, covariance[3]);
    lag_covariance<vectors, 1, 2, borrow, own>(rows, c, x_chain, y_chain, covariance[8]);
    lag_covariance<vectors, 2, 2, borrow, own>(rows, c, x_chain, y_chain, covariance[11]);
    for (int k = 0; k < width; ++k) {
        double total = map_row[c + k];
        for (int lag = 0; lag < correlation_lag_count; ++lag) {
            total = total + guarded_pow(std::fabs(covariance[lag][k]), covariance_exponent);
        }
        map_row[c + k] = total;
    }
}


// Adds the twelve lag terms of `lanes` pixels whose windows have one clipped shape (see
// correlation_lanes_sse2 in correlation_rows.h).
LANE_TARGET void correlation_lanes_in_lanes(const double* origin, long lane_stride, long row_stride, const ClippedWindow& window_shape,
                            double* const terms[]) {
    alignas(lane_bytes) double covariance[correlation_lag_count][lanes];
    for (int lag = 0; lag < correlation_lag_count; ++lag) {
        const int dy = correlation_lags[lag].dy;
        const int dx = correlation_lags[lag].dx;
        const int first_row = window_shape.top + (dy < 0 ? -dy : 0);
        const int last_row = window_shape.bottom - (dy > 0 ? dy : 0);
        const int last_column = window_shape.right - dx;
        const int pairs = (last_row - first_row + 1) * (last_column - window_shape.left + 1);
        if (last_row < first_row || last_column < window_shape.left || pairs <= 1) {
            vstore(covariance[lag], vzero());   // at most one pair: covariance 0
            continue;
        }
        V sum_x = vzero();
        V sum_y = vzero();
        V sum_xy = vzero();
        for (int i = first_row; i <= last_row; ++i) {
            for (int j = window_shape.left; j <= last_column; ++j) {
                const V x = lane_values(origin + i * row_stride + j, lane_stride);
                const V y = lane_values(origin + (i + dy) * row_stride + j + dx, lane_stride);
                sum_x = vadd(sum_x, x);
                sum_y = vadd(sum_y, y);
                sum_xy = vadd(sum_xy, vmul(x, y));
            }
        }
        const double count = static_cast<double>(pairs);
        const V centred = vsub(sum_xy, vdiv(vmul(sum_x, sum_y), vset1(count)));
        vstore(covariance[lag], vdiv(centred, vset1(count - 1.0)));
    }
    for (int k = 0; k < lanes; ++k) {
        double total = *terms[k];
        for (int lag = 0; lag < correlation_lag_count; ++lag) {
            total = total + guarded_pow(std::fabs(covariance[lag][k]), covariance_exponent);
        }
        *terms[k] = total;
    }
}

// Adds the lag terms of the inner pixels of an inner row in groups (see correlation_row_sse2).
LANE_TARGET int correlation_row_in_lanes(Plane error, int width, int row, double* map_row) {
    const double* rows[window];
    for (int k = 0; k < window; ++k) rows[k] = double_row(error, row - correlation_reach + k);

    const int last_inner = width - 1 - correlation_reach;
    int c = correlation_reach;
    for (; c + 2 * lanes - 1 <= last_inner; c += 2 * lanes) correlate_group<2>(rows, c, map_row);
    for (; c + lanes - 1 <= last_inner; c += lanes) correlate_group<1>(rows, c, map_row);
    return c;
}

}  // namespace
