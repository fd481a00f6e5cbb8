// Two-dimensional transforms of doubles whose last step, an operation on every element of the
// result, is done as the results are written back instead of in a sweep of its own: for callers
// inside this project (the frequency weightings), not part of the public interface.
#pragma once

// A finishing step: element `element` (position from 0, row element / width, column
// element % width) of the transform's result, whose parts are from_re[k], from_im[k] for
// element + k, goes to to_re[k], to_im[k], changed as the caller does to every element.
// real_part_only: the step reads from_re alone (it keeps only the real parts); the transform
// then need not form the imaginary parts of the last dimension's results, and the imaginary
// array holds unspecified values afterwards.
struct ElementFinish {
    void (*write)(void* context, long element, long count, const double* from_re, const double* from_im,
                  double* to_re, double* to_im);
    void* context;
    bool real_part_only = false;
};

struct FftScratch;
class FftWorkers;

// fftn_with(scratch, workers, 2, {width, height}, real, imag, sign, 0) with sign -1 (inverse) or
// +1, followed by `finish` on every element of the result, with the same bits as the two steps
// one after the other; the finish runs during the write-back of the last dimension where the
// fast traversal stages it in row pieces, otherwise afterwards over the whole array. Returns what fftn_with returns; on a failure nothing is
// finished. The finish may run on several of the workers at once, each call on its own elements.
int fft2_finished(FftScratch& scratch, FftWorkers* workers, int width, int height, double real[], double imag[],
                  bool inverse, const ElementFinish& finish);
