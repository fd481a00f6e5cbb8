// The passes of the mixed-radix kernel in their plain form: one sweep position walks the whole
// array in the order the recurrences were designed for, recomputing each rotation for every
// offset of the faster dimensions. This is the reference every faster traversal must match bit
// for bit.
#pragma once

#include "kernel_state.h"

template <class T>
struct PlainPasses {
    using State = KernelState<T>;

    // Runs the pass of factor f at the current state (pos = 1 at entry).
    static PassEnd run(State& s, int f) {
        if (f == 2) return pass2(s);
        if (f == 4) return pass4(s);
        s.outer_span = s.cur_span;
        s.cur_span = s.cur_span / f;
        if (f == 3) {
            pass3(s);
        } else if (f == 5) {
            pass5(s);
        } else if (!passg(s, f)) {
            return PassEnd::out_of_memory;
        }
        return rotate(s);
    }

    // ---------------------------------------------------------------- factor 2

    static PassEnd pass2(State& s) {
        s.cur_span = s.cur_span / 2;
        Pos mirror = s.cur_span + 2;
        Pos pos = 1;
        // Groups without rotation, in a sweep of their own.
        do {
            do {
                const Pos q = pos + s.cur_span;
                const T a = s.re(q);
                const T b = s.im(q);
                s.re(q) = s.re(pos) - a;
                s.im(q) = s.im(pos) - b;
                s.re(pos) = a + s.re(pos);
                s.im(pos) = b + s.im(pos);
                pos = q + s.cur_span;
            } while (pos <= s.wrap);
            pos = pos - s.wrap;
        } while (pos <= s.step);
        if (pos > s.cur_span) return PassEnd::all_done;
        for (;;) {
            // One offset of the faster dimensions: rotations k and their mirrors cur_span/step - k.
            T u = T(1.0) - s.step_vers;
            T v = s.step_sine;
            Pos q_mirror;
            for (;;) {
                do {
                    const Pos q = pos + s.cur_span;
                    const T a = s.re(pos) - s.re(q);
                    const T b = s.im(pos) - s.im(q);
                    s.re(pos) = s.re(q) + s.re(pos);
                    s.im(pos) = s.im(q) + s.im(pos);
                    s.re(q) = u * a - v * b;
                    s.im(q) = v * a + u * b;
                    pos = q + s.cur_span;
                } while (pos < s.extent);
                q_mirror = pos - s.extent;
                u = -u;
                pos = mirror - q_mirror;
                if (q_mirror < pos) continue;  // the same rotation, mirrored
                advance_rotation(u, v, s.step_vers, s.step_sine);
                pos = pos + s.step;
                if (!(pos < q_mirror)) break;
            }
            mirror = mirror + 2 * s.stride;
            pos = (mirror - s.cur_span) / 2 + s.step;
            if (!(pos <= 2 * s.step)) return PassEnd::next_pass;
        }
    }

    // ---------------------------------------------------------------- factor 4

    static PassEnd pass4(State& s) {
        s.cur_span = s.cur_span / 4;
        Pos pos = 1;
        T ub = 0, vb = 0, uc = 0, vc = 0;  // set after the first group, which needs none
        do {
            T ua = 1.0;
            T va = 0.0;
            do {
                do {
                    const Pos p1 = pos + s.cur_span;
                    const Pos p2 = p1 + s.cur_span;
                    const Pos p3 = p2 + s.cur_span;
                    butterfly4(s, pos, p1, p2, p3, ua, va, ub, vb, uc, vc);
                    pos = p3 + s.cur_span;
                } while (pos <= s.extent);
                advance_rotation(ua, va, s.step_vers, s.step_sine);
                ub = ua * ua - va * va;
                vb = T(2.0) * ua * va;
                uc = ub * ua - vb * va;
                vc = ub * va + vb * ua;
                pos = pos - s.extent + s.step;
            } while (pos <= s.cur_span);
            pos = pos - s.cur_span + s.stride;
        } while (pos <= s.step);
        return s.cur_span == s.step ? PassEnd::all_done : PassEnd::next_pass;
    }

    static void butterfly4(State& s, Pos p0, Pos p1, Pos p2, Pos p3, T ua, T va, T ub, T vb, T uc, T vc) {
        const T sr02 = s.re(p0) + s.re(p2);
        const T dr02 = s.re(p0) - s.re(p2);
        const T sr13 = s.re(p1) + s.re(p3);
        const T dr13 = s.re(p1) - s.re(p3);
        const T si02 = s.im(p0) + s.im(p2);
        const T di02 = s.im(p0) - s.im(p2);
        const T si13 = s.im(p1) + s.im(p3);
        const T di13 = s.im(p1) - s.im(p3);
        s.re(p0) = sr02 + sr13;
        s.im(p0) = si02 + si13;
        const T er = sr02 - sr13;
        const T ei = si02 - si13;
        T ar, ai, br, bi;
        if (s.sign < 0) {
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
        if (va == 0.0) {
            s.re(p1) = ar;
            s.im(p1) = ai;
            s.re(p2) = er;
            s.im(p2) = ei;
            s.re(p3) = br;
            s.im(p3) = bi;
        } else {
            s.re(p1) = ar * ua - ai * va;
            s.re(p2) = er * ub - ei * vb;
            s.re(p3) = br * uc - bi * vc;
            s.im(p1) = ar * va + ai * ua;
            s.im(p2) = er * vb + ei * ub;
            s.im(p3) = br * vc + bi * uc;
        }
    }

    // ---------------------------------------------------------------- factor 3

    static void pass3(State& s) {
        Pos pos = 1;
        for (;;) {
            const Pos p1 = pos + s.cur_span;
            const Pos p2 = p1 + s.cur_span;
            T tr = s.re(pos);
            T ti = s.im(pos);
            const T sr = s.re(p1) + s.re(p2);
            const T si = s.im(p1) + s.im(p2);
            s.re(pos) = tr + sr;
            s.im(pos) = ti + si;
            tr = tr - T(0.5) * sr;
            ti = ti - T(0.5) * si;
            const T dr = (s.re(p1) - s.re(p2)) * s.sin60;
            const T di = (s.im(p1) - s.im(p2)) * s.sin60;
            s.re(p1) = tr - di;
            s.re(p2) = tr + di;
            s.im(p1) = ti + dr;
            s.im(p2) = ti - dr;
            pos = p2 + s.cur_span;
            if (pos < s.wrap) continue;
            pos = pos - s.wrap;
            if (!(pos <= s.cur_span)) return;
        }
    }

    // ---------------------------------------------------------------- factor 5

    static void pass5(State& s) {
        const T cos144 = s.cos72 * s.cos72 - s.sin72 * s.sin72;
        const T sin144 = T(2.0) * s.cos72 * s.sin72;
        Pos pos = 1;
        for (;;) {
            const Pos p1 = pos + s.cur_span;
            const Pos p2 = p1 + s.cur_span;
            const Pos p3 = p2 + s.cur_span;
            const Pos p4 = p3 + s.cur_span;
            const T sr14 = s.re(p1) + s.re(p4);
            const T dr14 = s.re(p1) - s.re(p4);
            const T si14 = s.im(p1) + s.im(p4);
            const T di14 = s.im(p1) - s.im(p4);
            const T sr23 = s.re(p2) + s.re(p3);
            const T dr23 = s.re(p2) - s.re(p3);
            const T si23 = s.im(p2) + s.im(p3);
            const T di23 = s.im(p2) - s.im(p3);
            const T xr = s.re(pos);
            const T xi = s.im(pos);
            s.re(pos) = xr + sr14 + sr23;
            s.im(pos) = xi + si14 + si23;
            T tr = sr14 * s.cos72 + sr23 * cos144 + xr;
            T ti = si14 * s.cos72 + si23 * cos144 + xi;
            T wr = dr14 * s.sin72 + dr23 * sin144;
            T wi = di14 * s.sin72 + di23 * sin144;
            s.re(p1) = tr - wi;
            s.re(p4) = tr + wi;
            s.im(p1) = ti + wr;
            s.im(p4) = ti - wr;
            tr = sr14 * cos144 + sr23 * s.cos72 + xr;
            ti = si14 * cos144 + si23 * s.cos72 + xi;
            wr = dr14 * sin144 - dr23 * s.sin72;
            wi = di14 * sin144 - di23 * s.sin72;
            s.re(p2) = tr - wi;
            s.re(p3) = tr + wi;
            s.im(p2) = ti + wr;
            s.im(p3) = ti - wr;
            pos = p4 + s.cur_span;
            if (pos < s.wrap) continue;
            pos = pos - s.wrap;
            if (!(pos <= s.cur_span)) return;
        }
    }

    // ---------------------------------------------------------------- general odd factor

    // Fills cos_table and sin_table with the cosines and sines of j * turn / f, j = 1 .. f, unless
    // they are already held. Returns false when f does not fit the work arrays.
    static bool prepare_table(State& s, int f) {
        if (f == s.table_factor) return true;
        s.table_factor = f;
        const T theta = s.turn / static_cast<T>(f);
        const T u = cosine_of(theta);
        const T v = sine_of(theta);
        if (f > s.work_limit) return false;
        s.ctab(f) = 1.0;
        s.stab(f) = 0.0;
        long long j = 1;
        long long k = f;
        do {
            s.ctab(j) = s.ctab(k) * u + s.stab(k) * v;
            s.stab(j) = s.ctab(k) * v - s.stab(k) * u;
            k = k - 1;
            s.ctab(k) = s.ctab(j);
            s.stab(k) = -s.stab(j);
            j = j + 1;
        } while (k > j);
        return true;
    }

    static bool passg(State& s, int f) {
        if (!prepare_table(s, f)) return false;
        Pos pos = 1;
        for (;;) {
            butterfly_general(s, pos, f);
            pos = pos + s.outer_span;
            if (pos <= s.wrap) continue;
            pos = pos - s.wrap;
            if (!(pos <= s.cur_span)) return true;
        }
    }

    // The butterfly of the general odd factor f at position pos, through the work arrays.
    static void butterfly_general(State& s, Pos pos, int f) {
        const T xr = s.re(pos);
        const T xi = s.im(pos);
        T tr = xr;
        T ti = xi;
        Pos p1 = pos + s.cur_span;
        Pos p2 = pos + s.outer_span;
        long long j = 1;
        // Pair sums at even and differences at odd work entries 2 .. f.
        do {
            p2 = p2 - s.cur_span;
            j = j + 1;
            s.wre(j) = s.re(p1) + s.re(p2);
            tr = s.wre(j) + tr;
            s.wim(j) = s.im(p1) + s.im(p2);
            ti = s.wim(j) + ti;
            j = j + 1;
            s.wre(j) = s.re(p1) - s.re(p2);
            s.wim(j) = s.im(p1) - s.im(p2);
            p1 = p1 + s.cur_span;
        } while (p2 > p1);
        s.re(pos) = tr;
        s.im(pos) = ti;
        p1 = pos;
        p2 = pos + s.outer_span;
        for (long long jj = 1; jj <= (f - 1) / 2; ++jj) {
            p1 = p1 + s.cur_span;
            p2 = p2 - s.cur_span;
            tr = xr;
            ti = xi;
            T wr = 0.0;
            T wi = 0.0;
            long long t = jj;
            for (long long k = 2; k <= f - 1; k += 2) {
                tr = s.wre(k) * s.ctab(t) + tr;
                ti = s.wim(k) * s.ctab(t) + ti;
                wr = s.wre(k + 1) * s.stab(t) + wr;
                wi = s.wim(k + 1) * s.stab(t) + wi;
                t = t + jj;
                if (t > f) t = t - f;
            }
            s.re(p1) = tr - wi;
            s.im(p1) = ti + wr;
            s.re(p2) = tr + wi;
            s.im(p2) = ti - wr;
        }
    }

    // ---------------------------------------------------------------- rotation stage

    // Multiplies the outputs of an odd factor's butterflies by their rotations; the last factor
    // needs none.
    static PassEnd rotate(State& s) {
        if (s.factor_pos == s.factor_count) return PassEnd::all_done;
        Pos pos = s.step + 1;
        do {
            T bu = T(1.0) - s.step_vers;
            T bv = s.step_sine;
            do {
                T cu = bu;
                T cv = bv;
                pos = pos + s.cur_span;
                do {
                    do {
                        const T a = s.re(pos);
                        s.re(pos) = cu * a - cv * s.im(pos);
                        s.im(pos) = cv * a + cu * s.im(pos);
                        pos = pos + s.outer_span;
                    } while (pos <= s.extent);
                    const T t = bv * cv;
                    cv = bv * cu + bu * cv;
                    cu = bu * cu - t;
                    pos = pos - s.extent + s.cur_span;
                } while (pos <= s.outer_span);
                advance_rotation(bu, bv, s.step_vers, s.step_sine);
                pos = pos - s.outer_span + s.step;
            } while (pos <= s.cur_span);
            pos = pos - s.cur_span + s.step + s.stride;
        } while (pos <= 2 * s.step);
        return PassEnd::next_pass;
    }
};
