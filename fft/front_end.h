// The multidimensional front end shared by both precisions: reads the dimension list, runs the
// one-dimension kernel once per dimension and applies the normalisation.
#pragma once

#include <climits>
#include <cmath>

#include "error_report.h"
#include "fft.h"
#include "precision.h"

// `kernel` has the signature of fftradix (or fftradixf for T = float).
template <class T, class Kernel>
int run_front_end(int dim_count, const int lengths[], T real_data[], T imag_data[], int sign, double scaling,
                  Kernel kernel) {
    const long long stride = sign < 0 ? -static_cast<long long>(sign) : sign;
    auto dimension_error = [] {
        report_fft_error(Precision<T>::front_name, "dimension error");
        fftrelease();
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
    const double factor = 1.0 / divisor;
    for (long long e = 0; e < total_count; ++e) {
        real_data[e * stride] = static_cast<T>(real_data[e * stride] * factor);
        imag_data[e * stride] = static_cast<T>(imag_data[e * stride] * factor);
    }
    return 0;
}
