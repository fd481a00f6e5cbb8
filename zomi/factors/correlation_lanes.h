// Factor 4 over groups of neighbouring pixels, one pixel per SIMD lane, written once for every
// instruction set. The including file defines, before including this header:
//   V, lanes, lane_bytes  the register type, its doubles and its bytes;
//   LANE_TARGET           the target attribute its functions are compiled for (or nothing);
//   vzero, vload, vstoreu, vstore, vset1, vadd, vsub, vmul, vdiv, lane_values
//                         the register operations, each the plain IEEE operation per lane;
//   lag_terms(covariance, terms, count)
//                         terms[k] = guarded_pow(|covariance[k]|, 0.25) for k < count, a
//                         multiple of lanes (by std::pow, or by a root with the same bits);
//   lag_terms_start(covariance, terms, count), lag_terms_finish(covariance, terms, hard)
//                         the same in two halves for count <= 64: the first returns a mask of
//                         the values whose terms the second is still to give (0 where the first
//                         gives them all).
//   group_vectors         the registers of one group of pixels in an inner row;
//   window_in_registers   whether a group's 25 window values are loaded once and held in
//                         registers (true) or loaded by each lag that reads them (false).
// Everything here has internal linkage, so each instruction set gets its own copy.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "factors/correlation_rows.h"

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

// a / d in each lane. Where d is a power of two the quotient is the product by 1 / d, which is
// exact, so the product rounds to the same double as the quotient (subnormals included) and
// leaves the divide unit to the other quotients and the roots.
template <int d>
LANE_TARGET inline V divide_by(V a) {
    if constexpr (std::has_single_bit(static_cast<unsigned>(d))) return vmul(a, vset1(1.0 / d));
    return vdiv(a, vset1(static_cast<double>(d)));
}

// The error values of a group's window, register v of window row i at window column j (from
// column c - 2 of the group on): loaded where they are used.
template <int vectors>
struct LoadedValues {
    const double* const* rows;
    int c;
    LANE_TARGET V at(int i, int j, int v) const { return vload(rows[i] + c - correlation_reach + j + v * lanes); }
};

// The same values, all loaded once into registers (for a path with registers enough for them):
// the lags then read them without loads.
template <int vectors>
struct HeldValues {
    V values[window][window][vectors];
    LANE_TARGET HeldValues(const double* const rows[window], int c) {
        for (int i = 0; i < window; ++i)
            for (int j = 0; j < window; ++j)
                for (int v = 0; v < vectors; ++v) values[i][j][v] = vload(rows[i] + c - correlation_reach + j + v * lanes);
    }
    LANE_TARGET V at(int i, int j, int v) const { return values[i][j][v]; }
};

// Forms the covariance of lag (dy, dx) for every lane of the group whose window `values` gives,
// in each lane with the additions of the plain loop in their order: pairs by rows, columns
// inside. `x_share` and `y_share` say how Sx and Sy are had: summed here, summed and recorded into
// the chain, or taken from the chain that a longer lag recorded.
template <int vectors, int dy, int dx, Share x_share, Share y_share, class Values>
LANE_TARGET void lag_covariance(const Values& values, Chain<vectors>& x_chain, Chain<vectors>& y_chain,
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
        for (int j = 0; j <= last_column; ++j) {
            for (int v = 0; v < vectors; ++v) {
                const V x = values.at(i, j, v);
                const V y = values.at(i + dy, j + dx, v);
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
    constexpr int pairs = (last_row - first_row + 1) * (last_column + 1);
    for (int v = 0; v < vectors; ++v) {
        const V centred = vsub(sum_xy[v], divide_by<pairs>(vmul(sum_x[v], sum_y[v])));
        vstoreu(covariance + v * lanes, divide_by<pairs - 1>(centred));
    }
}

// The covariances of a group of `vectors * lanes` pixels, by lag: covariance[k] belongs to lag k
// of correlation_lags: (-2,1), (-2,2), (-1,1), (-1,2), (0,1), (0,2), (1,0), (1,1), (1,2), (2,0),
// (2,1), (2,2).
template <int vectors>
struct GroupCovariance {
    alignas(lane_bytes) double covariance[correlation_lag_count][vectors * lanes];
};

// The lag terms of one group, and the mask of the values still to be taken from
// lag_terms_finish: bit k of hard[w] stands for value 64 w + k of the terms read as one array,
// lag after lag (a lag's values never straddle two words: vectors * lanes divides 64). One mask
// for several lags leaves one loop over the rare hard values per word, not one per lag, each
// ending at a branch that their randomness makes hard to predict.
template <int vectors>
struct GroupTerms {
    static constexpr int width = vectors * lanes;
    static_assert(64 % width == 0);
    static constexpr int words = (correlation_lag_count * width + 63) / 64;
    alignas(lane_bytes) double terms[correlation_lag_count][width];
    std::uint64_t hard[words];
};

// Starts the terms of `lag` from its covariances, marking the values still to be finished.
template <int vectors>
LANE_TARGET inline void start_lag_terms(const GroupCovariance<vectors>& group, GroupTerms<vectors>& terms, int lag) {
    constexpr int width = GroupTerms<vectors>::width;
    const int first = lag * width;
    terms.hard[first / 64] |= lag_terms_start(group.covariance[lag], terms.terms[lag], width) << (first % 64);
}

// Finishes every marked term of a group.
template <int vectors>
LANE_TARGET inline void finish_group_terms(const GroupCovariance<vectors>& group, GroupTerms<vectors>& terms) {
    for (int w = 0; w < GroupTerms<vectors>::words; ++w) {
        lag_terms_finish(&group.covariance[0][0] + 64 * w, &terms.terms[0][0] + 64 * w, terms.hard[w]);
    }
}

// Forms the twelve covariances of the group at column c into `next`. With `previous` (the
// covariances of the group before), its lag terms are started lag by lag between them: each
// lag's roots then run on the divide and square-root unit while the next lag's window sums run
// on the adders, where a group's roots all after its sums would leave one unit idle at a time.
// The lags that record a chain come before those that borrow from it.
template <int vectors>
LANE_TARGET void covariances_and_terms(const double* const rows[window], int c, GroupCovariance<vectors>& next,
                                       const GroupCovariance<vectors>* previous, GroupTerms<vectors>& terms) {
    Chain<vectors> x_chain, y_chain;
    using Values = std::conditional_t<window_in_registers, HeldValues<vectors>, LoadedValues<vectors>>;
    const Values values = [&] {
        if constexpr (window_in_registers) {
            return HeldValues<vectors>(rows, c);
        } else {
            return LoadedValues<vectors>{rows, c};
        }
    }();
    if (previous != nullptr) {
        for (std::uint64_t& word : terms.hard) word = 0;
    }
    auto start = [&](int lag) {
        if (previous != nullptr) start_lag_terms(*previous, terms, lag);
    };
    lag_covariance<vectors, 1, 0, record, own>(values, x_chain, y_chain, next.covariance[6]);
    start(6);
    lag_covariance<vectors, 2, 0, borrow, own>(values, x_chain, y_chain, next.covariance[9]);
    start(9);
    lag_covariance<vectors, 0, 1, record, record>(values, x_chain, y_chain, next.covariance[4]);
    start(4);
    lag_covariance<vectors, -2, 1, own, borrow>(values, x_chain, y_chain, next.covariance[0]);
    start(0);
    lag_covariance<vectors, -1, 1, own, borrow>(values, x_chain, y_chain, next.covariance[2]);
    start(2);
    lag_covariance<vectors, 1, 1, borrow, own>(values, x_chain, y_chain, next.covariance[7]);
    start(7);
    lag_covariance<vectors, 2, 1, borrow, own>(values, x_chain, y_chain, next.covariance[10]);
    start(10);
    lag_covariance<vectors, 0, 2, record, record>(values, x_chain, y_chain, next.covariance[5]);
    start(5);
    lag_covariance<vectors, -2, 2, own, borrow>(values, x_chain, y_chain, next.covariance[1]);
    start(1);
    lag_covariance<vectors, -1, 2, own, borrow>(values, x_chain, y_chain, next.covariance[3]);
    start(3);
    lag_covariance<vectors, 1, 2, borrow, own>(values, x_chain, y_chain, next.covariance[8]);
    start(8);
    lag_covariance<vectors, 2, 2, borrow, own>(values, x_chain, y_chain, next.covariance[11]);
    start(11);
}

// Finishes the lag terms of a group (the values lag_terms_start left) and adds them onto
// map_row[c .. c + vectors * lanes - 1] in lag order, in each lane.
template <int vectors>
LANE_TARGET void add_group_terms(const GroupCovariance<vectors>& group, GroupTerms<vectors>& terms, int c,
                                 double* map_row) {
    finish_group_terms(group, terms);
    for (int v = 0; v < vectors; ++v) {
        V total = vload(map_row + c + v * lanes);
        for (int lag = 0; lag < correlation_lag_count; ++lag) total = vadd(total, vload(&terms.terms[lag][v * lanes]));
        vstoreu(map_row + c + v * lanes, total);
    }
}

// Starts every lag term of a group at once (the last group of a row, with no next group to run
// beside).
template <int vectors>
LANE_TARGET void start_all_terms(const GroupCovariance<vectors>& group, GroupTerms<vectors>& terms) {
    for (std::uint64_t& word : terms.hard) word = 0;
    for (int lag = 0; lag < correlation_lag_count; ++lag) start_lag_terms(group, terms, lag);
}

// Adds the twelve lag terms onto map_row[c .. c + vectors * lanes - 1]. `rows` are the five
// window rows of the row, top first. Summing `vectors` registers side by side keeps several
// independent chains of additions in flight.
template <int vectors>
LANE_TARGET void correlate_group(const double* const rows[window], int c, double* map_row) {
    GroupCovariance<vectors> group;
    GroupTerms<vectors> terms;
    covariances_and_terms<vectors>(rows, c, group, nullptr, terms);
    start_all_terms(group, terms);
    add_group_terms(group, terms, c, map_row);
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
    alignas(lane_bytes) double lag_term[correlation_lag_count][lanes];
    lag_terms(&covariance[0][0], &lag_term[0][0], correlation_lag_count * lanes);
    for (int k = 0; k < lanes; ++k) {
        double total = *terms[k];
        for (int lag = 0; lag < correlation_lag_count; ++lag) total = total + lag_term[lag][k];
        *terms[k] = total;
    }
}

// Adds the lag terms of the inner pixels of an inner row in groups (see correlation_row_sse2).
LANE_TARGET int correlation_row_in_lanes(Plane error, int width, int row, double* map_row) {
    const double* rows[window];
    for (int k = 0; k < window; ++k) rows[k] = double_row(error, row - correlation_reach + k);

    const int last_inner = width - 1 - correlation_reach;
    int c = correlation_reach;
    // Groups of group_vectors registers, three in flight: group k's covariances are formed while
    // the lag terms of group k - 1 are taken (see covariances_and_terms), and then group k - 2's
    // hard values are finished and its terms added. The loops over the hard values branch on
    // roots taken a whole group earlier, which are long known by then: a mispredicted exit no
    // longer waits for roots still in flight and discards the sums started after them.
    constexpr int step = group_vectors * lanes;
    GroupCovariance<group_vectors> groups[3];
    GroupTerms<group_vectors> terms[2];
    int count = 0;   // groups formed
    const int first_c = c;
    for (; c + step - 1 <= last_inner; c += step, ++count) {
        const GroupCovariance<group_vectors>* previous = count == 0 ? nullptr : &groups[(count - 1) % 3];
        covariances_and_terms<group_vectors>(rows, c, groups[count % 3], previous, terms[(count + 1) % 2]);
        if (count >= 2) add_group_terms(groups[(count - 2) % 3], terms[count % 2], c - 2 * step, map_row);
    }
    if (count >= 1) start_all_terms(groups[(count - 1) % 3], terms[(count - 1) % 2]);
    if (count >= 2) add_group_terms(groups[(count - 2) % 3], terms[(count - 2) % 2], first_c + (count - 2) * step, map_row);
    if (count >= 1) add_group_terms(groups[(count - 1) % 3], terms[(count - 1) % 2], first_c + (count - 1) * step, map_row);
    for (; c + lanes - 1 <= last_inner; c += lanes) correlate_group<1>(rows, c, map_row);
    // Fewer columns than lanes left: one register ending at the last inner column, over some
    // columns already done, whose terms go onto the columns not yet done only, in lag order.
    const int overlapped = last_inner - lanes + 1;
    if (c <= last_inner && overlapped >= correlation_reach) {
        GroupCovariance<1> group;
        GroupTerms<1> terms;
        covariances_and_terms<1>(rows, overlapped, group, nullptr, terms);
        start_all_terms(group, terms);
        finish_group_terms(group, terms);
        for (int k = c - overlapped; k < lanes; ++k) {
            double total = map_row[overlapped + k];
            for (int lag = 0; lag < correlation_lag_count; ++lag) total = total + terms.terms[lag][k];
            map_row[overlapped + k] = total;
        }
        c = last_inner + 1;
    }
    return c;
}

}  // namespace
