// The quantities of one kernel call, shared by the passes and the reordering.
//
// Positions count from 1 as in the mathematics of the kernel: position p is entry p - 1 of the
// data arrays. The work arrays, the cosine/sine tables, perm_table and the factor table are
// likewise indexed from 1 through the accessors below. Positions are held in 64 bits so that the
// sweeps, which run somewhat past the end of the array before their end tests, cannot overflow.
#pragma once

#include <cstddef>

#include "precision.h"
#include "fft.h"
#include "scratch.h"

using Pos = std::ptrdiff_t;

// How a pass ended.
enum class PassEnd { next_pass, all_done, out_of_memory };

template <class T>
struct KernelState {
    T* real = nullptr;  // real parts; position p is real[p - 1]
    T* imag = nullptr;  // imaginary parts
    int sign = 1;
    int length = 0;
    int total_count = 0;

    Pos stride = 0;      // distance between consecutive elements
    Pos extent = 0;      // last position holding data, plus stride - 1
    Pos period = 0;      // distance over which this dimension and all faster ones repeat
    Pos step = 0;        // distance between neighbouring elements along this dimension
    Pos wrap = 0;        // amount by which a sweep position moves back when it runs past the end
    Pos cur_span = 0;    // distance between the inputs of one butterfly of the current pass
    Pos outer_span = 0;  // span of one whole butterfly of an odd factor's pass

    T sin60 = 0, cos72 = 0, sin72 = 0, pi = 0;  // sin60, sin72 and pi carry the sign
    T base_angle = 0;  // step * pi: each pass derives its rotation step from it
    T turn = 0;        // 2 pi: the general odd factor's table angle
    T step_vers = 0;   // rotation step of the pass as 1 - cos(theta)
    T step_sine = 0;   // and sin(theta)

    int factor_count = 0;
    int sq_count = 0;
    int factor_pos = 0;    // 1-based index of the factor whose pass runs
    int table_factor = 0;  // factor whose table is held; 0 when none
    // Only the real parts of the results are kept: the last pass and the reordering may leave
    // the imaginary parts unspecified (set by the fast traversal for such a dimension).
    bool real_results = false;

    long long work_limit = 0;  // elements of each work array
    long long perm_limit = 0;  // entries of perm_table

    T* work_re = nullptr;
    T* work_im = nullptr;
    T* cos_table = nullptr;
    T* sin_table = nullptr;
    int* perm = nullptr;
    T* run_temp = nullptr;  // temporaries of the fast traversal's general butterfly over runs
    int* factors = nullptr;  // the factor table, in the call's scratch
    FftScratch* scratch = nullptr;   // the call's scratch (worker 0's, with workers)
    FftWorkers* workers = nullptr;   // threads for independent tiles, or null

    T& re(Pos p) { return real[p - 1]; }
    T& im(Pos p) { return imag[p - 1]; }
    T& wre(long long j) { return work_re[j - 1]; }
    T& wim(long long j) { return work_im[j - 1]; }
    T& ctab(long long j) { return cos_table[j - 1]; }
    T& stab(long long j) { return sin_table[j - 1]; }
    int& P(long long j) { return perm[j - 1]; }
    int& f(long long j) const { return factors[j - 1]; }
};

// Sets step_vers and step_sine for a pass whose span before division is `span_before`
// (a position count): theta0 = base_angle / span, the step is 2 theta0.
template <class T>
inline void begin_pass(KernelState<T>& s, Pos span_before) {
    const T theta0 = s.base_angle / static_cast<T>(span_before);
    const T sn = sine_of(theta0);
    s.step_vers = T(2.0) * sn * sn;
    s.step_sine = sine_of(theta0 + theta0);
}

// Advances the rotation pair (u, v) by the pass's rotation step and pulls it back towards unit
// length, so that rounding errors do not accumulate along the recurrence.
template <class T>
inline void advance_rotation(T& u, T& v, T step_vers, T step_sine) {
    const T w = u - (step_vers * u + step_sine * v);
    v = (step_sine * u - step_vers * v) + v;
    const T g = T(2.0) - (w * w + v * v);
    v = g * v;
    u = w * g;
}
