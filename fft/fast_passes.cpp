// The choice of register width for the passes of the fast traversal: the same passes inlined into
// one function compiled for AVX2 and into one for the 16-byte registers every x86-64 processor
// has, the first taken where the processor has AVX2 (checked once per process) and the length
// suits it. Only the width of the vector loops differs; every element gets the same operations
// in the same order (AVX2 brings no fused multiply-add, and the project builds with
// -ffp-contract=off), so both give the same bits.
#include "fast_passes.h"

#include <algorithm>

namespace {

template <class T>
__attribute__((flatten)) PassEnd run_all_base(KernelState<T>& s, Pos angle_step) {
    return FastPasses<T>::run_all_here(s, angle_step);
}

#if defined(__x86_64__)

template <class T>
__attribute__((target("avx2"), flatten)) PassEnd run_all_avx2(KernelState<T>& s, Pos angle_step) {
    return FastPasses<T>::run_all_here(s, angle_step);
}

bool have_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

#endif

// Lengths with at most this power of two in them take the AVX2 passes. With more, many rows that
// one butterfly combines lie a large power of two apart, and the wider loops ran slower than the
// 16-byte ones (256, 512, 768, 1024, 1536, 2048), where lengths like 1000, 1080, 1920 and 480 ran
// faster.
constexpr long avx2_largest_power_of_two = 128;

// True when lines of `length` elements take the AVX2 passes.
bool avx2_suits(long length) {
#if defined(__x86_64__)
    return have_avx2() && (length & -length) <= avx2_largest_power_of_two;
#else
    (void)length;
    return false;
#endif
}

// Columns of a tile of whole lines at most, for the AVX2 passes of lengths without a general odd
// factor: not a power of two, and a whole number of AVX2 registers of either precision.
constexpr Pos avx2_line_columns = 24;

template <class T>
PassEnd run_all_widest(KernelState<T>& s, Pos angle_step) {
#if defined(__x86_64__)
    if (avx2_suits(s.length)) return run_all_avx2(s, angle_step);
#endif
    return run_all_base(s, angle_step);
}

}  // namespace

// True when every factor of `length` is 2, 3 or 5, so that no pass of its lines is the general
// odd factor (whose own register blocks are cut to the traversal's full tile width).
bool five_smooth(long length) {
    for (const long f : {2L, 3L, 5L}) {
        while (length % f == 0) length /= f;
    }
    return length == 1;
}

Pos fast_passes_line_columns(Pos length, Pos limit) {
    const long n = static_cast<long>(length);
    return avx2_suits(n) && five_smooth(n) ? std::min(limit, avx2_line_columns) : limit;
}

PassEnd fast_passes_widest(KernelState<double>& s, Pos angle_step) { return run_all_widest(s, angle_step); }
PassEnd fast_passes_widest(KernelState<float>& s, Pos angle_step) { return run_all_widest(s, angle_step); }
PassEnd fast_passes_base(KernelState<double>& s, Pos angle_step) { return run_all_base(s, angle_step); }
PassEnd fast_passes_base(KernelState<float>& s, Pos angle_step) { return run_all_base(s, angle_step); }
