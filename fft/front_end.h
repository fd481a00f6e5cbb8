// The multidimensional front end shared by both precisions: reads the dimension list, runs the
// one-dimension kernel once per dimension and applies the normalisation.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

#include "error_report.h"
#include "fft.h"
#include "precision.h"
#include "scratch.h"

// Elements per item of the normalisation when workers share it.
inline constexpr long long scaling_chunk = 1 << 16;

// `kernel` has the signature of fftradix (or fftradixf for T = float) and works on `scratch`,
// which a failure here releases; `workers` (or null) share the normalisation.
template <class T, class Kernel>
int run_front_end(FftScratch& scratch, FftWorkers* workers, int dim_count, const int lengths[], T real_data[],
                  T imag_data[], int sign, double scaling, Kernel kernel) {
    const long long stride = sign < 0 ? -static_cast<long long>(sign) : sign;
    auto dimension_error = [&scratch] {
        report_fft_error(scratch.error_sink, Precision<T>::front_name, "dimension error");
        release_scratch(scratch);
        return -1;
    };
    // A zero sign gives no element distance; it is refused like a bad list.
    if (stride == 0) return dimension_error();

    // The list is counted unless dim_count is 0 or its first entry is 0; then it ends at the
    // first 0 entry. Positions of every element must stay within 32 bits.
    const bool terminated = dim_count == 0 || lengths[0] == 0;
    int count = 0;
    long long total_count = 1;
    int request = 1;
    for (int i = 0; terminated ? lengths[i] != 0 : i < dim_count; ++i) {
        const int n = lengths[i];
        if (n <= 0) return dimension_error();
        total_count *= n;
        if (total_count * stride > INT_MAX) return dimension_error();
        if (n > request) request = n;
        ++count;
    }

    int span = 1;
    for (int i = 0; i < count; ++i) {
        span *= lengths[i];
        const int result = kernel(real_data, imag_data, static_cast<int>(total_count), lengths[i], span, sign,
                                  static_cast<unsigned>(request), static_cast<unsigned>(request));
        if (result != 0) return result;
    }

    if (scaling == 0.0 || scaling == 1.0) return 0;
    double divisor;
    if (scaling < -1.0) {
        divisor = std::sqrt(static_cast<double>(total_count));
    } else if (scaling < 0.0) {
        divisor = static_cast<double>(total_count);
    } else {
        divisor = scaling;
    }
    struct Scaling {
        T* real;
        T* imag;
        long long stride, total_count;
        double factor;
        // Scales the elements of chunk `index`; each element on its own, so any split gives the same bits.
        void run(long long index) const {
            const long long last = std::min(total_count, (index + 1) * scaling_chunk);
            for (long long e = index * scaling_chunk; e < last; ++e) {
                real[e * stride] = static_cast<T>(real[e * stride] * factor);
                imag[e * stride] = static_cast<T>(imag[e * stride] * factor);
            }
        }
    } scale{real_data, imag_data, stride, total_count, 1.0 / divisor};
    const long long chunks = (total_count + scaling_chunk - 1) / scaling_chunk;
    if (workers != nullptr && workers->count() > 1 && chunks > 1) {
        workers->run(
            static_cast<long>(chunks),
            [](void* context, long index, int) { static_cast<const Scaling*>(context)->run(index); }, &scale);
    } else {
        for (long long index = 0; index < chunks; ++index) scale.run(index);
    }
    return 0;
}
