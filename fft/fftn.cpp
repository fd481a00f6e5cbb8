// The public multidimensional front ends.
#include "fft.h"
#include "fft_internal.h"
#include "front_end.h"

int fftn(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign, double scaling) {
    return run_front_end(dim_count, lengths, real_data, imag_data, sign, scaling, fftradix);
}

int fftnf(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign, double scaling) {
    return run_front_end(dim_count, lengths, real_data, imag_data, sign, scaling, fftradixf);
}

int fftn_plain(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign,
               double scaling) {
    return run_front_end(dim_count, lengths, real_data, imag_data, sign, scaling, fftradix_plain);
}

int fftnf_plain(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign,
                double scaling) {
    return run_front_end(dim_count, lengths, real_data, imag_data, sign, scaling, fftradixf_plain);
}
