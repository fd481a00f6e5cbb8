// The passes of the kernel in a faster traversal, for arrays whose elements are contiguous
// (stride 1). Every butterfly and every rotation is the single-element function of
// butterflies.h that the plain passes call, applied to each element of a run by the loops of
// run_loops.h; only the order of the work changes. All offsets along the faster dimensions (`step` of them)
// share the same rotation sequence, so each rotation is computed once and applied to the whole
// contiguous run of `step` elements, in every block of the array, as one vector loop.
//
// Positions here count from 0. The rotation step of a pass is derived from the span the plain
// traversal would have, cur_span / step * angle_step, so that a tile of lines staged with
// another `step` gets the angles of the array it came from.
#pragma once

#include <algorithm>
#include <cstddef>

#include "butterflies.h"
#include "kernel_state.h"
#include "general_run.h"
#include "plain_passes.h"
#include "run_loops.h"

// Every pass of the factor list (factor_pos = 0 at entry), in AVX2 registers where the processor
// has them and the length suits them, otherwise in 16-byte registers (fast_passes.cpp).
PassEnd fast_passes_widest(KernelState<double>& s, Pos angle_step);
PassEnd fast_passes_widest(KernelState<float>& s, Pos angle_step);

// Columns of a tile of whole lines of `length` elements at most, given the traversal's own
// `limit`: fewer where the AVX2 passes run on a length of factors 2, 3 and 5 alone, which ran
// faster on narrower tiles of whole lines (a general odd factor keeps the full width).
Pos fast_passes_line_columns(Pos length, Pos limit);

// The same in the 16-byte registers every target has (for the tests of each path).
PassEnd fast_passes_base(KernelState<double>& s, Pos angle_step);
PassEnd fast_passes_base(KernelState<float>& s, Pos angle_step);

template <class T>
struct FastPasses {
    using State = KernelState<T>;

    // Runs every pass of the factor list (factor_pos = 0 at entry), see fast_passes_widest.
    static PassEnd run_all(State& s, Pos angle_step) { return fast_passes_widest(s, angle_step); }

    // The same in the registers of the function it is inlined into (each width's copy in
    // fast_passes.cpp).
    static PassEnd run_all_here(State& s, Pos angle_step) {
        for (;;) {
            begin_pass(s, s.cur_span / s.step * angle_step);
            s.factor_pos = s.factor_pos + 1;
            const int f = s.f(s.factor_pos);
            PassEnd end;
            if (f == 2) {
                end = pass2(s);
            } else if (f == 4) {
                end = s.sign < 0 ? pass4<true>(s) : pass4<false>(s);
            } else {
                s.outer_span = s.cur_span;
                s.cur_span = s.cur_span / f;
                if ((f == 3 || f == 5) && s.factor_pos < s.factor_count && s.step >= fused_rotation_run) {
                    // The rotations as the butterflies are done: one sweep over the data, not two.
                    if (f == 3) {
                        pass3_rotated(s);
                    } else {
                        pass5_rotated(s);
                    }
                    end = PassEnd::next_pass;
                } else {
                    if (f == 3) {
                        pass3(s);
                    } else if (f == 5) {
                        pass5(s);
                    } else if (!passg(s, f)) {
                        return PassEnd::out_of_memory;
                    }
                    end = rotate(s);
                }
            }
            if (end != PassEnd::next_pass) return end;
        }
    }

    // ---------------------------------------------------------------- factor 2

    static PassEnd pass2(State& s) {
        const Pos c = s.cur_span = s.cur_span / 2;
        const Pos run = s.step;
        T* re = s.real;
        T* im = s.imag;
        if (c == run && s.real_results) {
            for (Pos b = 0; b < s.extent; b += 2 * c) {
                run_loops::butterfly2_real(run, re + b, im + b, re + b + c, im + b + c);
            }
            return PassEnd::all_done;
        }
        for (Pos b = 0; b < s.extent; b += 2 * c) {
            run_loops::butterfly2(run, re + b, im + b, re + b + c, im + b + c);
        }
        if (c == run) return PassEnd::all_done;
        const Pos groups = c / run;
        auto rotated = [&](Pos k, T u, T v) {
            for (Pos b = k * run; b < s.extent; b += 2 * c) {
                run_loops::butterfly2_rotated(run, re + b, im + b, re + b + c, im + b + c, u, v);
            }
        };
        // Rotation k and its mirror groups - k (the same rotation with u negated), k upwards
        // until the two meet.
        T u = T(1.0) - s.step_vers;
        T v = s.step_sine;
        Pos k = 1;
        for (;;) {
            rotated(k, u, v);
            const Pos mirror = groups - k;
            if (!(k < mirror)) break;
            rotated(mirror, -u, v);
            advance_rotation(u, v, s.step_vers, s.step_sine);
            k = k + 1;
            if (!(k < mirror)) break;
        }
        return PassEnd::next_pass;
    }

    // ---------------------------------------------------------------- factor 4

    template <bool Negative>
    static PassEnd pass4(State& s) {
        const Pos c = s.cur_span = s.cur_span / 4;
        const Pos run = s.step;
        const Pos groups = c / run;
        T* re = s.real;
        T* im = s.imag;
        butterflies::Rotation4<T> w{T(1.0), T(0.0), T(0), T(0), T(0), T(0)};
        if (c == run && s.real_results) {
            for (Pos b = 0; b < s.extent; b += 4 * c) {
                T* r0 = re + b;
                T* i0 = im + b;
                run_loops::butterfly4_real<T, Negative>(run, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c, r0 + 3 * c,
                                                        i0 + 3 * c, w);
            }
            return PassEnd::all_done;
        }
        for (Pos k = 0; k < groups; ++k) {
            for (Pos b = k * run; b < s.extent; b += 4 * c) {
                T* r0 = re + b;
                T* i0 = im + b;
                if (w.va == 0.0) {
                    run_loops::butterfly4<T, Negative, false>(run, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c,
                                                              r0 + 3 * c, i0 + 3 * c, w);
                } else {
                    run_loops::butterfly4<T, Negative, true>(run, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c,
                                                             r0 + 3 * c, i0 + 3 * c, w);
                }
            }
            advance_rotation(w.ua, w.va, s.step_vers, s.step_sine);
            butterflies::complete_rotation4(w);
        }
        return c == run ? PassEnd::all_done : PassEnd::next_pass;
    }

    // ---------------------------------------------------------------- factor 3

    // The butterflies of an odd factor carry no rotation: within each block, the first
    // cur_span positions form one run.
    static void pass3(State& s) {
        const Pos c = s.cur_span;
        T* re = s.real;
        T* im = s.imag;
        if (s.real_results && s.factor_pos == s.factor_count) {
            for (Pos b = 0; b < s.extent; b += s.outer_span) {
                run_loops::butterfly3_real(c, re + b, im + b, re + b + c, im + b + c, re + b + 2 * c, im + b + 2 * c,
                                           s.sin60);
            }
            return;
        }
        for (Pos b = 0; b < s.extent; b += s.outer_span) {
            run_loops::butterfly3(c, re + b, im + b, re + b + c, im + b + c, re + b + 2 * c, im + b + 2 * c, s.sin60);
        }
    }

    // Runs shorter than this (a few lines side by side) keep the butterflies in long runs of
    // their own and the rotations in a stage after them.
    static constexpr Pos fused_rotation_run = 4;

    // A factor-3 or factor-5 pass of a factor that is not the last, with the rotation stage's
    // products done on each butterfly's outputs as soon as it is done: offset k of every block
    // (a run of `step` elements) takes the rotations w^k, w^2k, ... that the stage would give it,
    // k = 0 none. Offsets in increasing order, each over all blocks, as in the stage.
    // plain(b) runs the unrotated butterflies of the run at b, rotated(b, w) the rotated ones.
    template <int Rotated, class Plain, class Turned>
    static void rotated_pass(State& s, const Plain& plain, const Turned& rotated) {
        const Pos run = s.step;
        const Pos groups = s.cur_span / run;
        for (Pos b = 0; b < s.extent; b += s.outer_span) plain(b);
        T bu = T(1.0) - s.step_vers;
        T bv = s.step_sine;
        for (Pos k = 1; k < groups; ++k) {
            butterflies::OutputRotations<T, Rotated> w;
            butterflies::output_rotations(w, bu, bv);
            for (Pos b = k * run; b < s.extent; b += s.outer_span) rotated(b, w);
            advance_rotation(bu, bv, s.step_vers, s.step_sine);
        }
    }

    // The factor-3 pass of a factor that is not the last, rotations fused (rotated_pass).
    static void pass3_rotated(State& s) {
        const Pos c = s.cur_span;
        const Pos run = s.step;
        T* re = s.real;
        T* im = s.imag;
        rotated_pass<2>(
            s,
            [&](Pos b) {
                run_loops::butterfly3(run, re + b, im + b, re + b + c, im + b + c, re + b + 2 * c, im + b + 2 * c,
                                      s.sin60);
            },
            [&](Pos b, const butterflies::OutputRotations<T, 2>& w) {
                run_loops::butterfly3_rotated(run, re + b, im + b, re + b + c, im + b + c, re + b + 2 * c,
                                              im + b + 2 * c, s.sin60, w);
            });
    }

    // ---------------------------------------------------------------- factor 5

    static void pass5(State& s) {
        const butterflies::Constants5<T> k = butterflies::constants5(s.cos72, s.sin72);
        const Pos c = s.cur_span;
        T* re = s.real;
        T* im = s.imag;
        if (s.real_results && s.factor_pos == s.factor_count) {
            for (Pos b = 0; b < s.extent; b += s.outer_span) {
                T* r0 = re + b;
                T* i0 = im + b;
                run_loops::butterfly5_real(c, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c, r0 + 3 * c, i0 + 3 * c,
                                           r0 + 4 * c, i0 + 4 * c, k);
            }
            return;
        }
        for (Pos b = 0; b < s.extent; b += s.outer_span) {
            T* r0 = re + b;
            T* i0 = im + b;
            run_loops::butterfly5(c, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c, r0 + 3 * c, i0 + 3 * c,
                                  r0 + 4 * c, i0 + 4 * c, k);
        }
    }

    // The factor-5 pass of a factor that is not the last, rotations fused (rotated_pass).
    static void pass5_rotated(State& s) {
        const butterflies::Constants5<T> k5 = butterflies::constants5(s.cos72, s.sin72);
        const Pos c = s.cur_span;
        const Pos run = s.step;
        T* re = s.real;
        T* im = s.imag;
        rotated_pass<4>(
            s,
            [&](Pos b) {
                T* r0 = re + b;
                T* i0 = im + b;
                run_loops::butterfly5(run, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c, r0 + 3 * c, i0 + 3 * c,
                                      r0 + 4 * c, i0 + 4 * c, k5);
            },
            [&](Pos b, const butterflies::OutputRotations<T, 4>& w) {
                T* r0 = re + b;
                T* i0 = im + b;
                run_loops::butterfly5_rotated(run, r0, i0, r0 + c, i0 + c, r0 + 2 * c, i0 + 2 * c, r0 + 3 * c,
                                              i0 + 3 * c, r0 + 4 * c, i0 + 4 * c, k5, w);
            });
    }

    // ---------------------------------------------------------------- general odd factor

    // Elements of run_temp that the general factors of the current list need.
    static std::size_t general_temp_need(State& s) {
        std::size_t need = 0;
        for (int j = 1; j <= s.factor_count; ++j) {
            const int f = s.f(j);
            if (f == 2 || f == 3 || f == 4 || f == 5) continue;
            need = std::max(need, run_loops::general_temp_elements<T>(f));
        }
        return need;
    }

    // Within each block the first cur_span positions are independent butterflies: one run.
    // The last pass of a dimension whose imaginary results are dropped forms only real parts.
    static bool passg(State& s, int f) {
        if (!PlainPasses<T>::prepare_table(s, f)) return false;
        const bool real_outputs = s.real_results && s.factor_pos == s.factor_count;
        for (Pos b = 0; b < s.extent; b += s.outer_span) {
            const run_loops::GeneralRun<T> run{s.cur_span, s.real + b, s.imag + b, s.cur_span, f,
                                               s.cos_table, s.sin_table, s.run_temp, real_outputs};
            run_loops::butterfly_general_run(run);
        }
        return true;
    }

    // ---------------------------------------------------------------- rotation stage

    static PassEnd rotate(State& s) {
        if (s.factor_pos == s.factor_count) return PassEnd::all_done;
        const Pos run = s.step;
        const Pos groups = s.cur_span / run;
        const int f = static_cast<int>(s.outer_span / s.cur_span);
        T* re = s.real;
        T* im = s.imag;
        T bu = T(1.0) - s.step_vers;
        T bv = s.step_sine;
        for (Pos k = 1; k < groups; ++k) {
            T cu = bu;
            T cv = bv;
            for (int q = 1; q < f; ++q) {
                for (Pos b = q * s.cur_span + k * run; b < s.extent; b += s.outer_span) {
                    run_loops::rotate(run, re + b, im + b, cu, cv);
                }
                butterflies::next_output_rotation(cu, cv, bu, bv);
            }
            advance_rotation(bu, bv, s.step_vers, s.step_sine);
        }
        return PassEnd::next_pass;
    }
};
