// The butterfly of a general odd factor f applied to a run of neighbouring positions at once.
// Each position gets exactly the arithmetic of the plain butterfly (the same sums, products and
// accumulation order); the pair sums and differences of the run are held side by side in a
// temporary area, so that every step is a vector loop over the run and every input row is read
// once per run.
#pragma once

#include <cstddef>

#include "run_loops.h"

namespace run_loops {

// Elements of the temporary area that a run of `count` positions of factor f needs.
inline std::size_t general_temp_elements(int f, Count count) {
    const Count half = (f - 1) / 2;
    return static_cast<std::size_t>((4 * half + 6) * count);
}

// The runs of the general butterfly: as many positions as fit `budget` bytes of temporaries,
// at least one, at most `limit`.
template <class T>
inline Count general_run_length(int f, std::size_t budget, Count limit) {
    const std::size_t per_position = general_temp_elements(f, 1) * sizeof(T);
    Count count = static_cast<Count>(budget / per_position);
    if (count > limit) count = limit;
    return count < 1 ? 1 : count;
}

// Positions whose output sums are formed together (two vectors of SSE2 registers).
template <class T>
inline constexpr Count accumulate_width = 32 / sizeof(T);

// Output pair j of positions x0 .. x0 + Width - 1: the sums over all pairs i of the pair sums
// times cos(t) and the pair differences times sin(t), t = i j mod f, in increasing i.
template <class T, Count Width>
inline void accumulate(Count x0, Count j, Count half, int f, const T* cos_table, const T* sin_table,
                       const T* pairs, Count count, const T* xr, const T* xi, T* tr, T* ti, T* wr, T* wi) {
    T acc_tr[Width], acc_ti[Width], acc_wr[Width], acc_wi[Width];
    for (Count v = 0; v < Width; ++v) {
        acc_tr[v] = xr[x0 + v];
        acc_ti[v] = xi[x0 + v];
        acc_wr[v] = 0.0;
        acc_wi[v] = 0.0;
    }
    Count t = j;
    for (Count i = 1; i <= half; ++i) {
        const T c = cos_table[t - 1];
        const T s = sin_table[t - 1];
        const T* sr = pairs + (4 * (i - 1) + 0) * count + x0;
        const T* si = pairs + (4 * (i - 1) + 1) * count + x0;
        const T* dr = pairs + (4 * (i - 1) + 2) * count + x0;
        const T* di = pairs + (4 * (i - 1) + 3) * count + x0;
        for (Count v = 0; v < Width; ++v) {
            acc_tr[v] = sr[v] * c + acc_tr[v];
            acc_ti[v] = si[v] * c + acc_ti[v];
            acc_wr[v] = dr[v] * s + acc_wr[v];
            acc_wi[v] = di[v] * s + acc_wi[v];
        }
        t = t + j;
        if (t > f) t = t - f;
    }
    for (Count v = 0; v < Width; ++v) {
        tr[x0 + v] = acc_tr[v];
        ti[x0 + v] = acc_ti[v];
        wr[x0 + v] = acc_wr[v];
        wi[x0 + v] = acc_wi[v];
    }
}

// re/im point at the first position of the run; rows of the butterfly lie `span` apart.
// cos_table/sin_table are indexed from 1 (entry t holds the cosine and sine of t times the
// factor's angle; entry f holds 1 and 0).
template <class T>
void butterfly_general_run(Count count, T* re, T* im, Count span, int f, const T* cos_table, const T* sin_table,
                           T* temp) {
    const Count half = (f - 1) / 2;
    T* FFT_RESTRICT xr = temp;
    T* FFT_RESTRICT xi = xr + count;
    T* FFT_RESTRICT tr = xi + count;
    T* FFT_RESTRICT ti = tr + count;
    T* FFT_RESTRICT wr = ti + count;
    T* FFT_RESTRICT wi = wr + count;
    T* pairs = wi + count;  // for pair i = 1 .. half: sums re, sums im, differences re, differences im
    auto sum_re = [&](Count i) { return pairs + (4 * (i - 1) + 0) * count; };
    auto sum_im = [&](Count i) { return pairs + (4 * (i - 1) + 1) * count; };
    auto dif_re = [&](Count i) { return pairs + (4 * (i - 1) + 2) * count; };
    auto dif_im = [&](Count i) { return pairs + (4 * (i - 1) + 3) * count; };

    for (Count x = 0; x < count; ++x) {
        xr[x] = re[x];
        xi[x] = im[x];
        tr[x] = re[x];
        ti[x] = im[x];
    }
    // Pair i combines rows i and f - i.
    for (Count i = 1; i <= half; ++i) {
        const T* FFT_RESTRICT r1 = re + i * span;
        const T* FFT_RESTRICT i1 = im + i * span;
        const T* FFT_RESTRICT r2 = re + (f - i) * span;
        const T* FFT_RESTRICT i2 = im + (f - i) * span;
        T* FFT_RESTRICT sr = sum_re(i);
        T* FFT_RESTRICT si = sum_im(i);
        T* FFT_RESTRICT dr = dif_re(i);
        T* FFT_RESTRICT di = dif_im(i);
        for (Count x = 0; x < count; ++x) {
            sr[x] = r1[x] + r2[x];
            tr[x] = sr[x] + tr[x];
            si[x] = i1[x] + i2[x];
            ti[x] = si[x] + ti[x];
            dr[x] = r1[x] - r2[x];
            di[x] = i1[x] - i2[x];
        }
    }
    for (Count x = 0; x < count; ++x) {
        re[x] = tr[x];
        im[x] = ti[x];
    }
    for (Count j = 1; j <= half; ++j) {
        // Accumulation over the pairs, a few positions at a time so that the sums stay in
        // registers; then the remaining positions one by one.
        Count x0 = 0;
        for (; x0 + accumulate_width<T> <= count; x0 += accumulate_width<T>) {
            accumulate<T, accumulate_width<T>>(x0, j, half, f, cos_table, sin_table, pairs, count, xr, xi, tr, ti,
                                               wr, wi);
        }
        for (; x0 < count; ++x0) {
            accumulate<T, 1>(x0, j, half, f, cos_table, sin_table, pairs, count, xr, xi, tr, ti, wr, wi);
        }
        T* FFT_RESTRICT r1 = re + j * span;
        T* FFT_RESTRICT i1 = im + j * span;
        T* FFT_RESTRICT r2 = re + (f - j) * span;
        T* FFT_RESTRICT i2 = im + (f - j) * span;
        for (Count x = 0; x < count; ++x) {
            r1[x] = tr[x] - wi[x];
            i1[x] = ti[x] + wr[x];
            r2[x] = tr[x] + wi[x];
            i2[x] = ti[x] - wr[x];
        }
    }
}

}  // namespace run_loops
