// Mixed-radix FFT: in-place discrete Fourier transform of complex arrays of any number of
// dimensions and any lengths, real and imaginary parts in separate arrays.
//
// Along a dimension of length n the transform is X[k] = sum_j x[j] exp(sigma 2 pi i j k / n)
// with sigma the sign of `sign`; |sign| is the distance between consecutive elements.
// The first entry of the dimension list varies fastest in memory.
#pragma once

// Transforms a multidimensional array of doubles in place. Returns 0, or -1 on a failure
// (which is reported on standard error). `scaling`: 0 or 1 none, < -1 divide by
// sqrt(total), -1..0 divide by total, otherwise divide by `scaling`.
int fftn(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign, double scaling);

// The same on arrays of floats.
int fftnf(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign, double scaling);

// Transforms one dimension (of length `length`, `span` = length times the faster lengths) of an
// array of `total_count` elements. The limits are the work-array and permutation-table sizes asked for.
int fftradix(double real_data[], double imag_data[], int total_count, int length, int span, int sign,
             unsigned work_limit, unsigned perm_limit);

// The same on arrays of floats.
int fftradixf(float real_data[], float imag_data[], int total_count, int length, int span, int sign,
              unsigned work_limit, unsigned perm_limit);

// Gives back the scratch buffers kept between calls. Safe at any time, also twice in a row.
void fftrelease();

// Receives each whole error line of a failing call, newline included.
using FftErrorSink = void (*)(const char* line);

// Sends the error lines to `sink` instead of standard error; null restores standard error.
// Process-wide, like the scratch: set it only while no transform runs.
void fftseterrorsink(FftErrorSink sink);
