// The two-dimensional transform with a finishing step fused into its last write-back.
#include "fft_finished.h"

#include <algorithm>
#include <climits>

#include "fft.h"
#include "fft_internal.h"
#include "radix_driver.h"
#include "tiled_transform.h"

namespace {

// The finishing step in the fast traversal's form.
void write_through(void* context, Pos element, Pos count, const double* from_re, const double* from_im,
                   double* to_re, double* to_im) {
    const ElementFinish& finish = *static_cast<const ElementFinish*>(context);
    finish.write(finish.context, element, count, from_re, from_im, to_re, to_im);
}

// The finishing step in place over elements [0, total).
void finish_in_place(const ElementFinish& finish, long total, double* real, double* imag) {
    constexpr long piece = 256;
    for (long first = 0; first < total; first += piece) {
        const long count = std::min(piece, total - first);
        finish.write(finish.context, first, count, real + first, imag + first, real + first, imag + first);
    }
}

}  // namespace

int fft2_finished(FftScratch& scratch, FftWorkers* workers, int width, int height, double real[], double imag[],
                  bool inverse, const ElementFinish& finish) {
    const int sign = inverse ? -1 : 1;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > INT_MAX) {
        // The front end refuses these, with its own message.
        const int lengths[2] = {width, height};
        return fftn_with(scratch, workers, 2, lengths, real, imag, sign, 0.0);
    }
    // The kernel calls of the front end, in its order and with its arguments.
    const int total = width * height;
    const unsigned request = static_cast<unsigned>(std::max(width, height));
    int result = fftradix_with(scratch, workers, real, imag, total, width, width, sign, request, request);
    if (result != 0) return result;
    TileWriteBack<double> back;
    back.write = write_through;
    back.context = const_cast<ElementFinish*>(&finish);
    back.real_parts_only = finish.real_part_only;
    const KernelCall<double> call{real, imag, total, height, total, sign, request, request, &scratch, workers};
    result = run_kernel(call, [&back](KernelState<double>& s) { return tiled_transform(s, back); });
    if (result != 0) return result;
    if (!back.done) finish_in_place(finish, total, real, imag);
    return 0;
}
