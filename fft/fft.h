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

// Sends the error lines of fftn, fftnf, fftradix and fftradixf to `sink` instead of standard
// error; null restores standard error. Process-wide, like their scratch: set it only while none
// of them runs.
void fftseterrorsink(FftErrorSink sink);

// ---- Re-entrant transforms: the caller holds the scratch, so that calls on different scratch
// run in parallel. Results, return values and error lines are those of fftn and fftnf; the
// error lines go to the scratch's own sink, and a failure releases that scratch.

struct FftScratch;   // scratch.h: one caller's buffers, factor table and error sink

// Threads that may share the independent lines of one transform. Worker 0 is the calling
// thread, and scratch(0) is the scratch the call was given; every worker has its own scratch.
class FftWorkers {
public:
    virtual ~FftWorkers() = default;
    // Number of workers, the calling thread included; at least 1.
    virtual int count() const = 0;
    // Worker k's own scratch.
    virtual FftScratch& scratch(int worker) = 0;
    // Runs item(context, i, worker) once for every i in 0 .. items - 1, spread over the workers,
    // and returns when all have run.
    virtual void run(long items, void (*item)(void* context, long index, int worker), void* context) = 0;
};

// fftn on the caller's `scratch`, with the tiles of each dimension spread over `workers` (null:
// the calling thread alone). The bits of every result are those of fftn whatever the workers.
int fftn_with(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], double real_data[],
              double imag_data[], int sign, double scaling);

// The same on arrays of floats.
int fftnf_with(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], float real_data[],
               float imag_data[], int sign, double scaling);
