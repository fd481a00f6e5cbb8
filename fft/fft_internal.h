// Internal view of the transform for its tests and benchmarks: the scratch state, the factor
// list of the last kernel call, the factorisation, and the plain traversal kept as the reference
// for the faster one that the public entry points use.
#pragma once

#include "factorize.h"
#include "scratch.h"

// The kernel with the plain traversal; same arguments, results and messages as fftradix.
int fftradix_plain(double real_data[], double imag_data[], int total_count, int length, int span, int sign,
                   unsigned work_limit, unsigned perm_limit);

// The same on arrays of floats (messages name fftradixf).
int fftradixf_plain(float real_data[], float imag_data[], int total_count, int length, int span, int sign,
                    unsigned work_limit, unsigned perm_limit);

// fftradix and fftradixf on the caller's scratch, their tiles spread over `workers` (or null).
int fftradix_with(FftScratch& scratch, FftWorkers* workers, double real_data[], double imag_data[], int total_count,
                  int length, int span, int sign, unsigned work_limit, unsigned perm_limit);
int fftradix_with(FftScratch& scratch, FftWorkers* workers, float real_data[], float imag_data[], int total_count,
                  int length, int span, int sign, unsigned work_limit, unsigned perm_limit);

// fftn running fftradix_plain for each dimension.
int fftn_plain(int dim_count, const int lengths[], double real_data[], double imag_data[], int sign,
               double scaling);

// fftnf running fftradixf_plain for each dimension.
int fftnf_plain(int dim_count, const int lengths[], float real_data[], float imag_data[], int sign,
                double scaling);
