// The public multidimensional front ends: over the process-wide scratch, and re-entrant.
#include "fft.h"
#include "fft_internal.h"
#include "front_end.h"

// Each entry point hands its arrays to run_front_end along with a scratch, the workers and a
// kernel that transforms one dimension, and the choice of kernel fixes the traversal and the
// element type. The kernel runs dimension by dimension, fastest first: for lengths {4, 3} the
// total is 12, the first call has length 4 and span 4, the second length 3 and span 12. The
// scratch passed to run_front_end is the one the kernel works on, so both sides of a call share
// the same buffers.
int fftn(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign, double scaling) {
    return run_front_end(fft_scratch, nullptr, dim_count, lengths, real_data, imag_data, sign, scaling, fftradix);
}

int fftnf(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign, double scaling) {
    return run_front_end(fft_scratch, nullptr, dim_count, lengths, real_data, imag_data, sign, scaling, fftradixf);
}

int fftn_plain(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign,
               double scaling) {
    return run_front_end(fft_scratch, nullptr, dim_count, lengths, real_data, imag_data, sign, scaling,
                         fftradix_plain);
}

int fftnf_plain(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign,
                double scaling) {
    return run_front_end(fft_scratch, nullptr, dim_count, lengths, real_data, imag_data, sign, scaling,
                         fftradixf_plain);
}

namespace {

template <class T>
int front_end_with(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], T real_data[],
                   T imag_data[], int sign, double scaling) {
    // The kernels passed by name above take eight arguments and find fft_scratch themselves. This
    // lambda has the same eight parameters and brings the caller's scratch and workers in by
    // capture.
    auto kernel = [&scratch, workers](T re[], T im[], int total_count, int length, int span, int kernel_sign,
                                      unsigned work_limit, unsigned perm_limit) {
        // The type of re and im selects the double or float overload when the template is
        // instantiated.
        return fftradix_with(scratch, workers, re, im, total_count, length, span, kernel_sign, work_limit, perm_limit);
    };
    return run_front_end(scratch, workers, dim_count, lengths, real_data, imag_data, sign, scaling, kernel);
}

}  // namespace

int fftn_with(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], double real_data[],
              double imag_data[], int sign, double scaling) {
    return front_end_with(scratch, workers, dim_count, lengths, real_data, imag_data, sign, scaling);
}

int fftnf_with(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], float real_data[],
               float imag_data[], int sign, double scaling) {
    return front_end_with(scratch, workers, dim_count, lengths, real_data, imag_data, sign, scaling);
}
