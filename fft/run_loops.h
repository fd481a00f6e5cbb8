// The butterflies and rotations of the kernel applied to whole contiguous runs of elements that
// share one rotation. Each loop carries exactly the arithmetic of one butterfly of the plain
// passes; the rows of one butterfly never overlap, which the restrict qualifiers state so that
// the compiler can vectorise the loops.
#pragma once

#include <cstddef>

#define FFT_RESTRICT __restrict__

namespace run_loops {

using Count = std::ptrdiff_t;

// ---------------------------------------------------------------- factor 2

// Unrotated butterfly of rows 0 and 1.
template <class T>
inline void butterfly2(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1) {
    for (Count x = 0; x < n; ++x) {
        const T a = r1[x];
        const T b = i1[x];
        r1[x] = r0[x] - a;
        i1[x] = i0[x] - b;
        r0[x] = a + r0[x];
        i0[x] = b + i0[x];
    }
}

// Butterfly of rows 0 and 1 with the difference rotated by (u, v).
template <class T>
inline void butterfly2_rotated(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                               T* FFT_RESTRICT i1, T u, T v) {
    for (Count x = 0; x < n; ++x) {
        const T a = r0[x] - r1[x];
        const T b = i0[x] - i1[x];
        r0[x] = r1[x] + r0[x];
        i0[x] = i1[x] + i0[x];
        r1[x] = u * a - v * b;
        i1[x] = v * a + u * b;
    }
}

// ---------------------------------------------------------------- factor 4

// Rotations of outputs 1, 2 and 3 of a factor-4 butterfly.
template <class T>
struct Rotation4 {
    T ua, va, ub, vb, uc, vc;
};

// With Rotated false the outputs are stored without multiplications (the rotation is exactly 1).
template <class T, bool Negative, bool Rotated>
inline void butterfly4(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T* FFT_RESTRICT r3, T* FFT_RESTRICT i3,
                       Rotation4<T> w) {
    for (Count x = 0; x < n; ++x) {
        const T sr02 = r0[x] + r2[x];
        const T dr02 = r0[x] - r2[x];
        const T sr13 = r1[x] + r3[x];
        const T dr13 = r1[x] - r3[x];
        const T si02 = i0[x] + i2[x];
        const T di02 = i0[x] - i2[x];
        const T si13 = i1[x] + i3[x];
        const T di13 = i1[x] - i3[x];
        r0[x] = sr02 + sr13;
        i0[x] = si02 + si13;
        const T er = sr02 - sr13;
        const T ei = si02 - si13;
        T ar, ai, br, bi;
        if constexpr (Negative) {
            ar = dr02 + di13;
            ai = di02 - dr13;
            br = dr02 - di13;
            bi = dr13 + di02;
        } else {
            ar = dr02 - di13;
            ai = di02 + dr13;
            br = di13 + dr02;
            bi = di02 - dr13;
        }
        if constexpr (!Rotated) {
            r1[x] = ar;
            i1[x] = ai;
            r2[x] = er;
            i2[x] = ei;
            r3[x] = br;
            i3[x] = bi;
        } else {
            r1[x] = ar * w.ua - ai * w.va;
            r2[x] = er * w.ub - ei * w.vb;
            r3[x] = br * w.uc - bi * w.vc;
            i1[x] = ar * w.va + ai * w.ua;
            i2[x] = er * w.vb + ei * w.ub;
            i3[x] = br * w.vc + bi * w.uc;
        }
    }
}

// ---------------------------------------------------------------- factor 3

template <class T>
inline void butterfly3(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T sin60) {
    for (Count x = 0; x < n; ++x) {
        T tr = r0[x];
        T ti = i0[x];
        const T sr = r1[x] + r2[x];
        const T si = i1[x] + i2[x];
        r0[x] = tr + sr;
        i0[x] = ti + si;
        tr = tr - T(0.5) * sr;
        ti = ti - T(0.5) * si;
        const T dr = (r1[x] - r2[x]) * sin60;
        const T di = (i1[x] - i2[x]) * sin60;
        r1[x] = tr - di;
        r2[x] = tr + di;
        i1[x] = ti + dr;
        i2[x] = ti - dr;
    }
}

// ---------------------------------------------------------------- factor 5

template <class T>
struct Constants5 {
    T cos72, sin72, cos144, sin144;
};

template <class T>
inline void butterfly5(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T* FFT_RESTRICT r3, T* FFT_RESTRICT i3,
                       T* FFT_RESTRICT r4, T* FFT_RESTRICT i4, Constants5<T> c) {
    const T cos72 = c.cos72, sin72 = c.sin72, cos144 = c.cos144, sin144 = c.sin144;
    for (Count x = 0; x < n; ++x) {
        const T sr14 = r1[x] + r4[x];
        const T dr14 = r1[x] - r4[x];
        const T si14 = i1[x] + i4[x];
        const T di14 = i1[x] - i4[x];
        const T sr23 = r2[x] + r3[x];
        const T dr23 = r2[x] - r3[x];
        const T si23 = i2[x] + i3[x];
        const T di23 = i2[x] - i3[x];
        const T xr = r0[x];
        const T xi = i0[x];
        r0[x] = xr + sr14 + sr23;
        i0[x] = xi + si14 + si23;
        T tr = sr14 * cos72 + sr23 * cos144 + xr;
        T ti = si14 * cos72 + si23 * cos144 + xi;
        T wr = dr14 * sin72 + dr23 * sin144;
        T wi = di14 * sin72 + di23 * sin144;
        r1[x] = tr - wi;
        r4[x] = tr + wi;
        i1[x] = ti + wr;
        i4[x] = ti - wr;
        tr = sr14 * cos144 + sr23 * cos72 + xr;
        ti = si14 * cos144 + si23 * cos72 + xi;
        wr = dr14 * sin144 - dr23 * sin72;
        wi = di14 * sin144 - di23 * sin72;
        r2[x] = tr - wi;
        r3[x] = tr + wi;
        i2[x] = ti + wr;
        i3[x] = ti - wr;
    }
}

// ---------------------------------------------------------------- rotation stage

template <class T>
inline void rotate(Count n, T* FFT_RESTRICT r, T* FFT_RESTRICT i, T cu, T cv) {
    for (Count x = 0; x < n; ++x) {
        const T a = r[x];
        r[x] = cu * a - cv * i[x];
        i[x] = cv * a + cu * i[x];
    }
}

// ---------------------------------------------------------------- moves

// Exchanges two runs of both parts.
template <class T>
inline void swap_runs(Count n, T* FFT_RESTRICT ra, T* FFT_RESTRICT ia, T* FFT_RESTRICT rb, T* FFT_RESTRICT ib) {
    for (Count x = 0; x < n; ++x) {
        const T r = ra[x];
        ra[x] = rb[x];
        rb[x] = r;
        const T i = ia[x];
        ia[x] = ib[x];
        ib[x] = i;
    }
}

}  // namespace run_loops
