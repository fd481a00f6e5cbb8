// The public one-dimension kernels (fast traversal) over the process-wide scratch and over the
// caller's, and their plain counterparts kept as the reference.
#include "fft.h"
#include "fft_internal.h"
#include "radix_driver.h"
#include "tiled_transform.h"

namespace {

// Packs the arguments of a one-dimension transform into a KernelCall and has run_kernel carry it
// out with a traversal given as a callable: plain_transform for the reference kernels,
// tiled_transform for the fast ones. Functions without a scratch parameter share fft_scratch, so
// two of them must not run at the same time; those that take a scratch may run in parallel when
// each has its own.
template <class T>
int plain_kernel(T real_data[], T imag_data[], int total_count, int length, int span, int sign,
                 unsigned work_limit, unsigned perm_limit) {
    // The fields are filled by position, and total_count, length, span and sign are all int, so
    // swapping two of them would still compile.
    const KernelCall<T> call{real_data, imag_data, total_count, length, span, sign, work_limit, perm_limit,
                             &fft_scratch, nullptr};
    return run_kernel(call, [](KernelState<T>& s) { return plain_transform(s); });
}

// Takes the scratch by reference and stores its address in the call, so the scratch has to outlive
// the transform. Null workers keep all tiles on the calling thread.
template <class T>
int fast_kernel(FftScratch& scratch, FftWorkers* workers, T real_data[], T imag_data[], int total_count, int length,
                int span, int sign, unsigned work_limit, unsigned perm_limit) {
    const KernelCall<T> call{real_data, imag_data, total_count, length, span, sign, work_limit, perm_limit,
                             &scratch, workers};
    // No write-back is passed here, whereas fft2_finished gives tiled_transform one that carries
    // its finishing step.
    return run_kernel(call, [](KernelState<T>& s) { return tiled_transform(s); });
}

}  // namespace

int fftradix(double real_data[], double imag_data[], int total_count, int length, int span, int sign,
             unsigned work_limit, unsigned perm_limit) {
    return fast_kernel(fft_scratch, nullptr, real_data, imag_data, total_count, length, span, sign, work_limit,
                       perm_limit);
}

int fftradixf(float real_data[], float imag_data[], int total_count, int length, int span, int sign,
              unsigned work_limit, unsigned perm_limit) {
    return fast_kernel(fft_scratch, nullptr, real_data, imag_data, total_count, length, span, sign, work_limit,
                       perm_limit);
}

// The two overloads differ only in the array type, which lets a template such as front_end_with
// call either by one name.
int fftradix_with(FftScratch& scratch, FftWorkers* workers, double real_data[], double imag_data[], int total_count,
                  int length, int span, int sign, unsigned work_limit, unsigned perm_limit) {
    return fast_kernel(scratch, workers, real_data, imag_data, total_count, length, span, sign, work_limit,
                       perm_limit);
}

int fftradix_with(FftScratch& scratch, FftWorkers* workers, float real_data[], float imag_data[], int total_count,
                  int length, int span, int sign, unsigned work_limit, unsigned perm_limit) {
    return fast_kernel(scratch, workers, real_data, imag_data, total_count, length, span, sign, work_limit,
                       perm_limit);
}

int fftradix_plain(double real_data[], double imag_data[], int total_count, int length, int span, int sign,
                   unsigned work_limit, unsigned perm_limit) {
    return plain_kernel(real_data, imag_data, total_count, length, span, sign, work_limit, perm_limit);
}

int fftradixf_plain(float real_data[], float imag_data[], int total_count, int length, int span, int sign,
                    unsigned work_limit, unsigned perm_limit) {
    return plain_kernel(real_data, imag_data, total_count, length, span, sign, work_limit, perm_limit);
}
