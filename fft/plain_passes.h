// The passes of the mixed-radix kernel in their plain form: one sweep position walks the whole
// array in the order the recurrences were designed for, recomputing each rotation for every
// offset of the faster dimensions. This is the reference every faster traversal must match bit
// for bit. The arithmetic of every butterfly and rotation is the single-element function of
// butterflies.h, which the fast traversal's run loops call as well.
#pragma once

#include "butterflies.h"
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
                butterflies::butterfly2(s.re(pos), s.im(pos), s.re(q), s.im(q));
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
                    butterflies::butterfly2_rotated(s.re(pos), s.im(pos), s.re(q), s.im(q), u, v);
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
        butterflies::Rotation4<T> w{T(0), T(0), T(0), T(0), T(0), T(0)};  // w^2, w^3 set after the first group
        do {
            w.ua = 1.0;
            w.va = 0.0;
            do {
                do {
                    const Pos p1 = pos + s.cur_span;
                    const Pos p2 = p1 + s.cur_span;
                    const Pos p3 = p2 + s.cur_span;
                    butterfly4(s, pos, p1, p2, p3, w);
                    pos = p3 + s.cur_span;
                } while (pos <= s.extent);
                advance_rotation(w.ua, w.va, s.step_vers, s.step_sine);
                butterflies::complete_rotation4(w);
                pos = pos - s.extent + s.step;
            } while (pos <= s.cur_span);
            pos = pos - s.cur_span + s.stride;
        } while (pos <= s.step);
        return s.cur_span == s.step ? PassEnd::all_done : PassEnd::next_pass;
    }

    // The butterfly at positions p0 .. p3; the first group (va exactly 0) has rotation 1.
    static void butterfly4(State& s, Pos p0, Pos p1, Pos p2, Pos p3, const butterflies::Rotation4<T>& w) {
        T& r0 = s.re(p0);
        T& i0 = s.im(p0);
        T& r1 = s.re(p1);
        T& i1 = s.im(p1);
        T& r2 = s.re(p2);
        T& i2 = s.im(p2);
        T& r3 = s.re(p3);
        T& i3 = s.im(p3);
        if (s.sign < 0) {
            if (w.va == 0.0) {
                butterflies::butterfly4<T, true, false>(r0, i0, r1, i1, r2, i2, r3, i3, w);
            } else {
                butterflies::butterfly4<T, true, true>(r0, i0, r1, i1, r2, i2, r3, i3, w);
            }
        } else if (w.va == 0.0) {
            butterflies::butterfly4<T, false, false>(r0, i0, r1, i1, r2, i2, r3, i3, w);
        } else {
            butterflies::butterfly4<T, false, true>(r0, i0, r1, i1, r2, i2, r3, i3, w);
        }
    }

    // ---------------------------------------------------------------- factor 3

    static void pass3(State& s) {
        Pos pos = 1;
        for (;;) {
            const Pos p1 = pos + s.cur_span;
            const Pos p2 = p1 + s.cur_span;
            butterflies::butterfly3(s.re(pos), s.im(pos), s.re(p1), s.im(p1), s.re(p2), s.im(p2), s.sin60);
            pos = p2 + s.cur_span;
            if (pos < s.wrap) continue;
            pos = pos - s.wrap;
            if (!(pos <= s.cur_span)) return;
        }
    }

    // ---------------------------------------------------------------- factor 5

    static void pass5(State& s) {
        const butterflies::Constants5<T> c = butterflies::constants5(s.cos72, s.sin72);
        Pos pos = 1;
        for (;;) {
            const Pos p1 = pos + s.cur_span;
            const Pos p2 = p1 + s.cur_span;
            const Pos p3 = p2 + s.cur_span;
            const Pos p4 = p3 + s.cur_span;
            butterflies::butterfly5(s.re(pos), s.im(pos), s.re(p1), s.im(p1), s.re(p2), s.im(p2), s.re(p3), s.im(p3),
                                    s.re(p4), s.im(p4), c);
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
            butterflies::general_pair(s.re(p1), s.im(p1), s.re(p2), s.im(p2), s.wre(j), s.wim(j), s.wre(j + 1),
                                      s.wim(j + 1), tr, ti);
            j = j + 1;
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
                butterflies::general_term(tr, s.wre(k), s.ctab(t));
                butterflies::general_term(ti, s.wim(k), s.ctab(t));
                butterflies::general_term(wr, s.wre(k + 1), s.stab(t));
                butterflies::general_term(wi, s.wim(k + 1), s.stab(t));
                t = t + jj;
                if (t > f) t = t - f;
            }
            butterflies::general_outputs(s.re(p1), s.im(p1), s.re(p2), s.im(p2), tr, ti, wr, wi);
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
                        butterflies::rotate(s.re(pos), s.im(pos), cu, cv);
                        pos = pos + s.outer_span;
                    } while (pos <= s.extent);
                    butterflies::next_output_rotation(cu, cv, bu, bv);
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
