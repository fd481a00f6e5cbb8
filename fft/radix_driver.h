// The one-dimension kernel call around the passes: argument checks, scratch growth, set-up of
// the call's quantities, factorisation, the passes and the reordering, and failure reporting.
// The traversal of the passes is a parameter, so that faster traversals share everything else.
#pragma once

#include <climits>

#include "error_report.h"
#include "factorize.h"
#include "fft.h"
#include "kernel_state.h"
#include "plain_passes.h"
#include "reorder.h"

// The arguments of one kernel call, as the caller gave them.
template <class T>
struct KernelCall {
    T* real;
    T* imag;
    int total_count;
    int length;
    int span;
    int sign;
    unsigned work_limit;
    unsigned perm_limit;
    FftScratch* scratch;   // the call's scratch, factor table and error sink
    FftWorkers* workers;   // threads for independent tiles, or null
};

enum class KernelFailure { none, out_of_memory, too_many_factors, bad_layout };

// Writes the failure's lines, gives the scratch back and returns -1.
template <class T>
int kernel_failed(KernelFailure failure, FftScratch& scratch) {
    const char* name = Precision<T>::kernel_name;
    if (failure == KernelFailure::bad_layout) {
        report_fft_error(scratch.error_sink, name, "dimension error");
    } else {
        if (failure == KernelFailure::too_many_factors) {
            report_fft_error(scratch.error_sink, name, "exceeded number of factors");
        }
        report_fft_error(scratch.error_sink, name, "insufficient memory.");
    }
    release_scratch(scratch);
    return -1;
}

// True when the array layout is one the position arithmetic can address: a non-zero sign,
// span a multiple of length, total_count a multiple of span, and every position in 32 bits.
inline bool layout_is_sound(int total_count, int length, int span, int sign) {
    if (sign == 0 || length < 1 || span < length || span % length != 0) return false;
    if (total_count < span || total_count % span != 0) return false;
    const long long stride = sign < 0 ? -static_cast<long long>(sign) : sign;
    return stride * total_count <= INT_MAX;
}

// Steps before the passes: grows the scratch, sets up the quantities and the factor list.
// Returns none when the passes may run.
template <class T>
KernelFailure prepare_kernel(const KernelCall<T>& call, KernelState<T>& s) {
    if (!layout_is_sound(call.total_count, call.length, call.span, call.sign)) return KernelFailure::bad_layout;
    unsigned work_limit = call.work_limit;
    unsigned perm_limit = call.perm_limit;
    FftScratch& scratch = *call.scratch;
    if (!grow_scratch(scratch, work_limit, perm_limit, sizeof(T))) return KernelFailure::out_of_memory;

    s.real = call.real;
    s.imag = call.imag;
    s.sign = call.sign;
    s.length = call.length;
    s.total_count = call.total_count;
    s.work_limit = work_limit;
    s.perm_limit = perm_limit;
    s.work_re = static_cast<T*>(scratch.work_re);
    s.work_im = static_cast<T*>(scratch.work_im);
    s.cos_table = static_cast<T*>(scratch.cos_table);
    s.sin_table = static_cast<T*>(scratch.sin_table);
    s.perm = scratch.perm_table;
    s.factors = scratch.factor_table;
    s.scratch = &scratch;
    s.workers = call.workers;

    using C = Precision<T>;
    const bool negative = call.sign < 0;
    s.sin60 = negative ? -C::sin60 : C::sin60;
    s.cos72 = C::cos72;
    s.sin72 = negative ? -C::sin72 : C::sin72;
    s.pi = negative ? -C::pi : C::pi;
    s.stride = negative ? -static_cast<Pos>(call.sign) : call.sign;
    s.extent = s.stride * call.total_count;
    s.period = s.stride * call.span;
    s.cur_span = s.period;
    s.wrap = s.extent - s.stride;
    s.step = static_cast<Pos>(static_cast<unsigned>(s.period) / static_cast<unsigned>(call.length));
    s.base_angle = static_cast<T>(s.step) * s.pi;
    s.turn = T(2.0) * s.pi;
    s.factor_pos = 0;
    s.table_factor = 0;

    const FactorList list = factorize(call.length);
    FactorRecord& last_factors = scratch.last_factors;
    if (list.count > factor_table_size) {
        last_factors = FactorRecord{};
        return KernelFailure::too_many_factors;
    }
    last_factors.count = list.count;
    last_factors.sq_count = list.sq_count;
    for (int j = 0; j < factor_table_size; ++j) {
        const int value = j < list.count ? list.factors[j] : 0;
        scratch.factor_table[j] = value;
        last_factors.factors[j] = value;
    }
    s.factor_count = list.count;
    s.sq_count = list.sq_count;

    // The square stage of the reordering writes P[1 .. 2 sq_count + 2]; a smaller table is
    // refused here, before any data moves.
    if (s.sq_count > 0 && s.perm_limit < 2LL * s.sq_count + 2) return KernelFailure::out_of_memory;
    return KernelFailure::none;
}

// Runs the passes in their plain traversal and reorders. Returns none on success.
template <class T>
KernelFailure plain_transform(KernelState<T>& s) {
    for (;;) {
        begin_pass(s, s.cur_span);
        s.factor_pos = s.factor_pos + 1;
        const PassEnd end = PlainPasses<T>::run(s, s.f(s.factor_pos));
        if (end == PassEnd::out_of_memory) return KernelFailure::out_of_memory;
        if (end == PassEnd::all_done) break;
    }
    return reorder(s) ? KernelFailure::none : KernelFailure::out_of_memory;
}

// One kernel call with the traversal `transform` (a function KernelFailure(KernelState<T>&)).
template <class T, class Transform>
int run_kernel(const KernelCall<T>& call, Transform transform) {
    if (static_cast<unsigned>(call.length) < 2) return 0;
    KernelState<T> s;
    KernelFailure failure = prepare_kernel(call, s);
    if (failure == KernelFailure::none) failure = transform(s);
    return failure == KernelFailure::none ? 0 : kernel_failed<T>(failure, *call.scratch);
}
