// The butterflies and rotations of the kernel applied to whole contiguous runs of elements that
// share one rotation: each loop calls the single-element butterfly of butterflies.h on every
// element of its rows, the same function the plain passes call. The rows of one butterfly never
// overlap, which the restrict qualifiers state so that the compiler can vectorise the loops.
#pragma once

#include <cstddef>

#include "butterflies.h"

#define FFT_RESTRICT __restrict__

namespace run_loops {

using Count = std::ptrdiff_t;
using butterflies::Constants5;
using butterflies::OutputRotations;
using butterflies::Rotation4;

// ---------------------------------------------------------------- factor 2

// Unrotated butterfly of rows 0 and 1.
template <class T>
inline void butterfly2(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1) {
    for (Count x = 0; x < n; ++x) butterflies::butterfly2(r0[x], i0[x], r1[x], i1[x]);
}

// Butterfly of rows 0 and 1 with the difference rotated by (u, v).
template <class T>
inline void butterfly2_rotated(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                               T* FFT_RESTRICT i1, T u, T v) {
    for (Count x = 0; x < n; ++x) butterflies::butterfly2_rotated(r0[x], i0[x], r1[x], i1[x], u, v);
}

// ---------------------------------------------------------------- factor 4

// With Rotated false the outputs are stored without multiplications (the rotation is exactly 1).
template <class T, bool Negative, bool Rotated>
inline void butterfly4(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T* FFT_RESTRICT r3, T* FFT_RESTRICT i3,
                       Rotation4<T> w) {
    for (Count x = 0; x < n; ++x) {
        butterflies::butterfly4<T, Negative, Rotated>(r0[x], i0[x], r1[x], i1[x], r2[x], i2[x], r3[x], i3[x], w);
    }
}

// ---------------------------------------------------------------- factor 3

template <class T>
inline void butterfly3(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T sin60) {
    for (Count x = 0; x < n; ++x) butterflies::butterfly3(r0[x], i0[x], r1[x], i1[x], r2[x], i2[x], sin60);
}

// The same with outputs 1 and 2 multiplied by their rotations (u1, v1) and (u2, v2) as each
// butterfly is done, instead of in a rotation stage of their own.
template <class T>
inline void butterfly3_rotated(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                               T* FFT_RESTRICT i1, T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T sin60,
                               const OutputRotations<T, 2>& w) {
    for (Count x = 0; x < n; ++x) {
        butterflies::butterfly3(r0[x], i0[x], r1[x], i1[x], r2[x], i2[x], sin60);
        butterflies::rotate(r1[x], i1[x], w.u[0], w.v[0]);
        butterflies::rotate(r2[x], i2[x], w.u[1], w.v[1]);
    }
}

// ---------------------------------------------------------------- factor 5

template <class T>
inline void butterfly5(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1, T* FFT_RESTRICT i1,
                       T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T* FFT_RESTRICT r3, T* FFT_RESTRICT i3,
                       T* FFT_RESTRICT r4, T* FFT_RESTRICT i4, Constants5<T> c) {
    for (Count x = 0; x < n; ++x) {
        butterflies::butterfly5(r0[x], i0[x], r1[x], i1[x], r2[x], i2[x], r3[x], i3[x], r4[x], i4[x], c);
    }
}

// ---------------------------------------------------------------- real parts only

// The unrotated butterflies of factors 2, 3, 4 and 5 for a dimension's last pass whose
// imaginary results are dropped: the same butterfly on every element, its imaginary outputs
// left unwritten (the compiler then drops what only they need), so every real output has the
// bits of the full butterfly.

template <class T>
inline void butterfly2_real(Count n, T* FFT_RESTRICT r0, const T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                            const T* FFT_RESTRICT i1) {
    for (Count x = 0; x < n; ++x) {
        T j0 = i0[x], j1 = i1[x];
        butterflies::butterfly2(r0[x], j0, r1[x], j1);
    }
}

template <class T, bool Negative>
inline void butterfly4_real(Count n, T* FFT_RESTRICT r0, const T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                            const T* FFT_RESTRICT i1, T* FFT_RESTRICT r2, const T* FFT_RESTRICT i2,
                            T* FFT_RESTRICT r3, const T* FFT_RESTRICT i3, Rotation4<T> w) {
    for (Count x = 0; x < n; ++x) {
        T j0 = i0[x], j1 = i1[x], j2 = i2[x], j3 = i3[x];
        butterflies::butterfly4<T, Negative, false>(r0[x], j0, r1[x], j1, r2[x], j2, r3[x], j3, w);
    }
}

template <class T>
inline void butterfly3_real(Count n, T* FFT_RESTRICT r0, const T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                            const T* FFT_RESTRICT i1, T* FFT_RESTRICT r2, const T* FFT_RESTRICT i2, T sin60) {
    for (Count x = 0; x < n; ++x) {
        T j0 = i0[x], j1 = i1[x], j2 = i2[x];
        butterflies::butterfly3(r0[x], j0, r1[x], j1, r2[x], j2, sin60);
    }
}

template <class T>
inline void butterfly5_real(Count n, T* FFT_RESTRICT r0, const T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                            const T* FFT_RESTRICT i1, T* FFT_RESTRICT r2, const T* FFT_RESTRICT i2,
                            T* FFT_RESTRICT r3, const T* FFT_RESTRICT i3, T* FFT_RESTRICT r4,
                            const T* FFT_RESTRICT i4, Constants5<T> c) {
    for (Count x = 0; x < n; ++x) {
        T j0 = i0[x], j1 = i1[x], j2 = i2[x], j3 = i3[x], j4 = i4[x];
        butterflies::butterfly5(r0[x], j0, r1[x], j1, r2[x], j2, r3[x], j3, r4[x], j4, c);
    }
}

// The same with outputs 1 to 4 multiplied by their rotations as each butterfly is done.
template <class T>
inline void butterfly5_rotated(Count n, T* FFT_RESTRICT r0, T* FFT_RESTRICT i0, T* FFT_RESTRICT r1,
                               T* FFT_RESTRICT i1, T* FFT_RESTRICT r2, T* FFT_RESTRICT i2, T* FFT_RESTRICT r3,
                               T* FFT_RESTRICT i3, T* FFT_RESTRICT r4, T* FFT_RESTRICT i4, Constants5<T> c,
                               const OutputRotations<T, 4>& w) {
    for (Count x = 0; x < n; ++x) {
        butterflies::butterfly5(r0[x], i0[x], r1[x], i1[x], r2[x], i2[x], r3[x], i3[x], r4[x], i4[x], c);
        butterflies::rotate(r1[x], i1[x], w.u[0], w.v[0]);
        butterflies::rotate(r2[x], i2[x], w.u[1], w.v[1]);
        butterflies::rotate(r3[x], i3[x], w.u[2], w.v[2]);
        butterflies::rotate(r4[x], i4[x], w.u[3], w.v[3]);
    }
}

// ---------------------------------------------------------------- rotation stage

template <class T>
inline void rotate(Count n, T* FFT_RESTRICT r, T* FFT_RESTRICT i, T cu, T cv) {
    for (Count x = 0; x < n; ++x) butterflies::rotate(r[x], i[x], cu, cv);
}

// ---------------------------------------------------------------- moves

// Exchanges two runs of both parts.
template <class T>
inline void swap_runs(Count n, T* FFT_RESTRICT ra, T* FFT_RESTRICT ia, T* FFT_RESTRICT rb, T* FFT_RESTRICT ib) {
    for (Count x = 0; x < n; ++x) butterflies::swap_pair(ra[x], ia[x], rb[x], ib[x]);
}

// Exchanges the real parts of two runs only.
template <class T>
inline void swap_real_runs(Count n, T* FFT_RESTRICT ra, T* FFT_RESTRICT rb) {
    for (Count x = 0; x < n; ++x) {
        T unused_a = 0, unused_b = 0;
        butterflies::swap_pair(ra[x], unused_a, rb[x], unused_b);
    }
}

}  // namespace run_loops
