// The butterflies, the rotation and the element exchange of the kernel on single elements,
// written once. The plain
// passes call them on the elements at their positions (s.re(p)), the run loops once per element
// of a run (r0[x], through restrict-qualified row pointers), so both traversals perform exactly
// these operations, on the same operands, in the same order. Inlined into the run loops they
// leave loops the compiler vectorises as before.
//
// The elements of one butterfly are always distinct; every input is read before the output that
// replaces it is written, or read again only where that output has not yet been written.
#pragma once

// Inlined before the run loops' own inlining, so that every access of an element function still
// goes through the run loop's restrict-qualified rows when the compiler checks the loop for
// vectorisation. (Left to the compiler's choice, the factor-3 and factor-5 butterflies were
// inlined only after their run loops and those loops stayed scalar.)
#define FFT_ELEMENT inline __attribute__((always_inline))

namespace butterflies {

// ---------------------------------------------------------------- factor 2

// Unrotated butterfly: x0 + x1 at 0, x0 - x1 at 1.
template <class T>
FFT_ELEMENT void butterfly2(T& r0, T& i0, T& r1, T& i1) {
    const T a = r1;
    const T b = i1;
    r1 = r0 - a;
    i1 = i0 - b;
    r0 = a + r0;
    i0 = b + i0;
}

// The same with the difference rotated by (u, v).
template <class T>
FFT_ELEMENT void butterfly2_rotated(T& r0, T& i0, T& r1, T& i1, T u, T v) {
    const T a = r0 - r1;
    const T b = i0 - i1;
    r0 = r1 + r0;
    i0 = i1 + i0;
    r1 = u * a - v * b;
    i1 = v * a + u * b;
}

// ---------------------------------------------------------------- factor 4

// Rotations of outputs 1, 2 and 3 of a factor-4 butterfly: w, w^2 and w^3.
template <class T>
struct Rotation4 {
    T ua, va, ub, vb, uc, vc;
};

// Sets w^2 and w^3 from w = (ua, va).
template <class T>
FFT_ELEMENT void complete_rotation4(Rotation4<T>& w) {
    w.ub = w.ua * w.ua - w.va * w.va;
    w.vb = T(2.0) * w.ua * w.va;
    w.uc = w.ub * w.ua - w.vb * w.va;
    w.vc = w.ub * w.va + w.vb * w.ua;
}

// Negative: the transform's sign is negative. With Rotated false the outputs are stored without
// multiplications (the rotation is exactly 1).
template <class T, bool Negative, bool Rotated>
FFT_ELEMENT void butterfly4(T& r0, T& i0, T& r1, T& i1, T& r2, T& i2, T& r3, T& i3, const Rotation4<T>& w) {
    const T sr02 = r0 + r2;
    const T dr02 = r0 - r2;
    const T sr13 = r1 + r3;
    const T dr13 = r1 - r3;
    const T si02 = i0 + i2;
    const T di02 = i0 - i2;
    const T si13 = i1 + i3;
    const T di13 = i1 - i3;
    r0 = sr02 + sr13;
    i0 = si02 + si13;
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
        r1 = ar;
        i1 = ai;
        r2 = er;
        i2 = ei;
        r3 = br;
        i3 = bi;
    } else {
        r1 = ar * w.ua - ai * w.va;
        r2 = er * w.ub - ei * w.vb;
        r3 = br * w.uc - bi * w.vc;
        i1 = ar * w.va + ai * w.ua;
        i2 = er * w.vb + ei * w.ub;
        i3 = br * w.vc + bi * w.uc;
    }
}

// ---------------------------------------------------------------- factor 3

// sin60 carries the transform's sign.
template <class T>
FFT_ELEMENT void butterfly3(T& r0, T& i0, T& r1, T& i1, T& r2, T& i2, T sin60) {
    T tr = r0;
    T ti = i0;
    const T sr = r1 + r2;
    const T si = i1 + i2;
    r0 = tr + sr;
    i0 = ti + si;
    tr = tr - T(0.5) * sr;
    ti = ti - T(0.5) * si;
    const T dr = (r1 - r2) * sin60;
    const T di = (i1 - i2) * sin60;
    r1 = tr - di;
    r2 = tr + di;
    i1 = ti + dr;
    i2 = ti - dr;
}

// ---------------------------------------------------------------- factor 5

template <class T>
struct Constants5 {
    T cos72, sin72, cos144, sin144;
};

// The constants of a factor-5 pass from cos 72 and sin 72 (the sine carrying the sign).
template <class T>
FFT_ELEMENT Constants5<T> constants5(T cos72, T sin72) {
    return {cos72, sin72, cos72 * cos72 - sin72 * sin72, T(2.0) * cos72 * sin72};
}

template <class T>
FFT_ELEMENT void butterfly5(T& r0, T& i0, T& r1, T& i1, T& r2, T& i2, T& r3, T& i3, T& r4, T& i4,
                       const Constants5<T>& c) {
    const T sr14 = r1 + r4;
    const T dr14 = r1 - r4;
    const T si14 = i1 + i4;
    const T di14 = i1 - i4;
    const T sr23 = r2 + r3;
    const T dr23 = r2 - r3;
    const T si23 = i2 + i3;
    const T di23 = i2 - i3;
    const T xr = r0;
    const T xi = i0;
    r0 = xr + sr14 + sr23;
    i0 = xi + si14 + si23;
    T tr = sr14 * c.cos72 + sr23 * c.cos144 + xr;
    T ti = si14 * c.cos72 + si23 * c.cos144 + xi;
    T wr = dr14 * c.sin72 + dr23 * c.sin144;
    T wi = di14 * c.sin72 + di23 * c.sin144;
    r1 = tr - wi;
    r4 = tr + wi;
    i1 = ti + wr;
    i4 = ti - wr;
    tr = sr14 * c.cos144 + sr23 * c.cos72 + xr;
    ti = si14 * c.cos144 + si23 * c.cos72 + xi;
    wr = dr14 * c.sin144 - dr23 * c.sin72;
    wi = di14 * c.sin144 - di23 * c.sin72;
    r2 = tr - wi;
    r3 = tr + wi;
    i2 = ti + wr;
    i3 = ti - wr;
}

// ---------------------------------------------------------------- general odd factor

// Pair i of the general butterfly, rows i and f - i: their sum (into sr, si), added to the first
// row's running sums (tr, ti), and their difference (into dr, di).
template <class T>
FFT_ELEMENT void general_pair(T r1, T i1, T r2, T i2, T& sr, T& si, T& dr, T& di, T& tr, T& ti) {
    sr = r1 + r2;
    tr = sr + tr;
    si = i1 + i2;
    ti = si + ti;
    dr = r1 - r2;
    di = i1 - i2;
}

// One term of an output's sum over the pairs: the pair value times the table entry, added to
// the sum held so far. Also applied to whole registers of lanes (taken by reference, as vector
// values passed by value would change the calling convention between register widths).
template <class X>
FFT_ELEMENT void general_term(X& sum, const X& value, const X& entry) {
    sum = value * entry + sum;
}

// Output pair j of the general butterfly, rows j and f - j, from its four sums: tr and ti over
// the pair sums times the cosines, wr and wi over the pair differences times the sines.
template <class T>
FFT_ELEMENT void general_outputs(T& r1, T& i1, T& r2, T& i2, T tr, T ti, T wr, T wi) {
    r1 = tr - wi;
    i1 = ti + wr;
    r2 = tr + wi;
    i2 = ti - wr;
}

// ---------------------------------------------------------------- rotation stage

// Multiplies one element by the rotation (cu, cv).
template <class T>
FFT_ELEMENT void rotate(T& r, T& i, T cu, T cv) {
    const T a = r;
    r = cu * a - cv * i;
    i = cv * a + cu * i;
}

// Moves (cu, cv) = w^q on to w^(q+1), w = (bu, bv): the rotation of the next output.
template <class T>
FFT_ELEMENT void next_output_rotation(T& cu, T& cv, T bu, T bv) {
    const T t = bv * cv;
    cv = bv * cu + bu * cv;
    cu = bu * cu - t;
}

// The rotations of outputs 1 .. Count of an odd factor's butterfly at one offset: w^1 .. w^Count.
template <class T, int Count>
struct OutputRotations {
    T u[Count], v[Count];
};

// Sets w^1 .. w^Count from w = (bu, bv) by next_output_rotation, as the rotation stage steps
// from one output to the next.
template <class T, int Count>
FFT_ELEMENT void output_rotations(OutputRotations<T, Count>& w, T bu, T bv) {
    T cu = bu;
    T cv = bv;
    for (int q = 0; q < Count; ++q) {
        w.u[q] = cu;
        w.v[q] = cv;
        if (q + 1 < Count) next_output_rotation(cu, cv, bu, bv);
    }
}

// ---------------------------------------------------------------- moves

// Exchanges elements a and b of both parts (the reordering's square stage).
template <class T>
FFT_ELEMENT void swap_pair(T& ra, T& ia, T& rb, T& ib) {
    const T r = ra;
    ra = rb;
    rb = r;
    const T i = ia;
    ia = ib;
    ib = i;
}

}  // namespace butterflies
