// The discrete Fourier transform evaluated straight from its formula in long double: the
// reference that the transform tests and the transform's fuzz target compare with.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Transforms every line along each dimension of `lengths` (first fastest) of the dense array
// re/im in place: X[k] = sum_j x[j] exp(sigma 2 pi i j k / n), sigma = +1 or -1, with the
// rotation exp(sigma 2 pi i m / n) of m = j k mod n taken from a table per dimension.
inline void direct_dft(std::vector<long double>& re, std::vector<long double>& im, const std::vector<int>& lengths,
                       int sigma) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const std::size_t total = re.size();
    std::size_t faster = 1;
    for (const int length : lengths) {
        const std::size_t n = static_cast<std::size_t>(length);
        std::vector<long double> c(n), s(n);
        for (std::size_t m = 0; m < n; ++m) {
            const long double angle = sigma * 2.0L * pi * static_cast<long double>(m) / static_cast<long double>(n);
            c[m] = std::cos(angle);
            s[m] = std::sin(angle);
        }
        std::vector<long double> line_re(n), line_im(n);
        for (std::size_t outer = 0; outer < total; outer += faster * n) {
            for (std::size_t first = outer; first < outer + faster; ++first) {
                for (std::size_t k = 0; k < n; ++k) {
                    long double sum_re = 0.0L, sum_im = 0.0L;
                    std::size_t m = 0;
                    for (std::size_t j = 0; j < n; ++j) {
                        const long double xr = re[first + j * faster];
                        const long double xi = im[first + j * faster];
                        sum_re += xr * c[m] - xi * s[m];
                        sum_im += xr * s[m] + xi * c[m];
                        m += k;
                        if (m >= n) m -= n;
                    }
                    line_re[k] = sum_re;
                    line_im[k] = sum_im;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    re[first + k * faster] = line_re[k];
                    im[first + k * faster] = line_im[k];
                }
            }
        }
        faster *= n;
    }
}
