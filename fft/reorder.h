// Reordering the kernel's digit-reversed results into natural order, in two stages: the square
// factors, mirrored around the centre, by swapping pairs; the square-free centre, when it holds
// two or more factors, by following the cycles of its permutation through the work arrays.
//
// Uses and changes the kernel's step, extent, sq_count and factor table; P[1 ..] is perm_table.
// With real_results only the real parts are moved (the imaginary parts are left as they are).
#pragma once

#include "butterflies.h"
#include "kernel_state.h"
#include "run_loops.h"

template <class T>
inline void swap_elements(KernelState<T>& s, Pos a, Pos b) {
    if (s.real_results) {
        T unused_a = 0, unused_b = 0;
        butterflies::swap_pair(s.re(a), unused_a, s.re(b), unused_b);
        return;
    }
    butterflies::swap_pair(s.re(a), s.im(a), s.re(b), s.im(b));
}

// Moves the digit counter b of the square stage on to the next index: carries through the
// digits held in P[1 ..] (j starts at 1).
inline Pos carry_partner(int* perm, Pos b) {
    auto P = [perm](long long j) -> int& { return perm[j - 1]; };
    long long j = 1;
    do {
        b = b - P(j);
        j = j + 1;
        b = b + P(j + 1);
    } while (b > P(j));
    return b;
}

// ---------------------------------------------------------------- square stage

// The whole array is one line: swap single elements.
template <class T>
void square_swaps_one_line(KernelState<T>& s, Pos a, Pos b, Pos partner_step) {
    bool swap_here = true;
    for (;;) {
        if (swap_here) {
            do {
                swap_elements(s, a, b);
                a = a + s.stride;
                b = b + partner_step;
            } while (b < s.period);
        }
        b = carry_partner(s.perm, b);
        swap_here = false;
        do {
            if (a < b) {
                swap_here = true;
                break;
            }
            a = a + s.stride;
            b = b + partner_step;
        } while (b < s.period);
        if (swap_here || a < s.period) continue;
        return;
    }
}

// Several dimensions: swap runs of `step` positions, in every repetition of the period.
template <class T>
void square_swaps_runs(KernelState<T>& s, Pos a, Pos b, Pos partner_step) {
    bool swap_here = true;
    for (;;) {
        if (swap_here) {
            do {
                do {
                    const Pos limit = a + s.step;
                    if (s.stride == 1 && s.real_results) {
                        run_loops::swap_real_runs(s.step, &s.re(a), &s.re(b));
                        b = b + s.step;
                        a = limit;
                    } else if (s.stride == 1) {
                        // Contiguous elements: the same exchanges as one vector loop.
                        run_loops::swap_runs(s.step, &s.re(a), &s.im(a), &s.re(b), &s.im(b));
                        b = b + s.step;
                        a = limit;
                    } else {
                        do {
                            swap_elements(s, a, b);
                            a = a + s.stride;
                            b = b + s.stride;
                        } while (a < limit);
                    }
                    a = a + s.period - s.step;
                    b = b + s.period - s.step;
                } while (a < s.extent);
                b = b - s.extent + partner_step;
                a = a - s.extent + s.step;
            } while (b < s.period);
        }
        b = carry_partner(s.perm, b);
        swap_here = false;
        do {
            if (a < b) {
                swap_here = true;
                break;
            }
            a = a + s.step;
            b = b + partner_step;
        } while (b < s.period);
        if (swap_here || a < s.period) continue;
        return;
    }
}

template <class T>
void square_stage(KernelState<T>& s) {
    auto f = [&s](long long j) -> int& { return s.f(j); };
    s.P(1) = static_cast<int>(s.period);
    if (s.sq_count <= 0) return;
    long long top = 2LL * s.sq_count + 1;
    if (s.factor_count < top) top = top - 1;  // no centre
    s.P(top + 1) = static_cast<int>(s.step);
    long long j = 1;
    do {
        s.P(j + 1) = s.P(j) / f(j);
        s.P(top) = s.P(top + 1) * f(j);
        j = j + 1;
        top = top - 1;
    } while (top > j);
    const Pos next_step = s.P(top + 1);
    const Pos partner_step = s.P(2);
    const Pos a = s.step + 1;
    const Pos b = partner_step + 1;
    if (s.length == s.total_count) {
        square_swaps_one_line(s, a, b, partner_step);
    } else {
        square_swaps_runs(s, a, b, partner_step);
    }
    s.step = next_step;
}

// ---------------------------------------------------------------- square-free stage

// Builds P[1 .. index_count] as the digit-reversed index of each index of the square-free
// centre, whose suffix products stand in f[sq_count ..].
template <class T>
void digit_reversed_indices(KernelState<T>& s, long long index_count) {
    auto f = [&s](long long j) -> int& { return s.f(j); };
    long long acc = 0;
    long long j = 0;
    for (;;) {
        long long d = f(s.sq_count);
        long long k = s.sq_count + 1;
        long long e = f(k);
        j = j + 1;
        if (j > index_count) return;
        acc = e + acc;
        while (acc >= d) {
            acc = acc - d;
            d = e;
            k = k + 1;
            e = f(k);
            acc = e + acc;
        }
        s.P(j) = static_cast<int>(acc);
    }
}

// Negates the entries already accounted for: a fixed point j holds -j, a cycle member other
// than its leader the negated index of the next member; a leader keeps its successor.
// Returns the highest leader of a cycle longer than 1 (0 when there is none).
template <class T>
long long mark_cycles(KernelState<T>& s, long long index_count) {
    long long last_leader = 0;
    long long j = 0;
    for (;;) {
        j = j + 1;
        long long e = s.P(j);
        if (e < 0) continue;
        if (e != j) {
            long long k;
            do {
                k = e;
                e = s.P(k);
                s.P(k) = static_cast<int>(-e);
            } while (e != j);
            last_leader = j;
            continue;
        }
        s.P(j) = static_cast<int>(-j);
        if (j == index_count) return last_leader;
    }
}

// Moves the data of every block of sf_block positions along the cycles, at most chunk_limit
// positions at a time through the work arrays (the imaginary parts unless real_results).
template <class T>
void cycle_moves(KernelState<T>& s, Pos sf_block, long long last_leader) {
    const bool both_parts = !s.real_results;
    const long long chunk_limit = s.stride * s.work_limit;
    for (;;) {
        long long j = last_leader + 1;
        s.extent = s.extent - sf_block;
        const Pos base = s.extent - s.stride + 1;
        if (s.extent < 0) return;
        do {
            do {
                j = j - 1;
            } while (s.P(j) < 0);
            Pos left = s.step;
            do {
                const Pos chunk = left > chunk_limit ? static_cast<Pos>(chunk_limit) : left;
                left = left - chunk;
                long long k = s.P(j);
                Pos a = s.step * k + base + left;
                Pos p = a + chunk;
                long long t = 0;
                do {
                    t = t + 1;
                    s.wre(t) = s.re(p);
                    if (both_parts) s.wim(t) = s.im(p);
                    p = p - s.stride;
                } while (p != a);
                do {
                    p = a + chunk;
                    Pos q = p - s.step * (k + s.P(k));
                    k = -s.P(k);
                    do {
                        s.re(p) = s.re(q);
                        if (both_parts) s.im(p) = s.im(q);
                        p = p - s.stride;
                        q = q - s.stride;
                    } while (p != a);
                    a = q;
                } while (k != j);
                p = a + chunk;
                t = 0;
                do {
                    t = t + 1;
                    s.re(p) = s.wre(t);
                    if (both_parts) s.im(p) = s.wim(t);
                    p = p - s.stride;
                } while (p != a);
            } while (left != 0);
        } while (j != 1);
    }
}

// Runs both stages. Returns false when the square-free index table does not fit perm_table
// (nothing of that stage has moved then).
template <class T>
bool reorder(KernelState<T>& s) {
    auto f = [&s](long long j) -> int& { return s.f(j); };
    square_stage(s);
    if (2 * s.sq_count + 1 >= s.factor_count) return true;

    const Pos sf_block = s.P(s.sq_count + 1);
    // Suffix products of the square-free factors: f[sq_count] becomes their product.
    long long j = s.factor_count - s.sq_count;
    f(j + 1) = 1;
    do {
        f(j) = f(j) * f(j + 1);
        j = j - 1;
    } while (j != s.sq_count);
    s.sq_count = s.sq_count + 1;

    const long long index_count = f(s.sq_count) - 1;
    if (index_count > s.perm_limit) return false;
    digit_reversed_indices(s, index_count);
    const long long last_leader = mark_cycles(s, index_count);
    if (last_leader == 0) return true;
    cycle_moves(s, sf_block, last_leader);
    return true;
}
