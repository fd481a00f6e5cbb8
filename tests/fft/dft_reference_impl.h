// Template definitions of dft_reference.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

template <class T>
Split<T> random_split(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Split<T> s;
    s.re.resize(count);
    s.im.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
        s.re[e] = static_cast<T>(value(generator));
        s.im[e] = static_cast<T>(value(generator));
    }
    return s;
}

inline Wide direct_dft(const Wide& input, const std::vector<int>& lengths, int sigma) {
    Wide data = input;
    long long faster = 1;
    for (const int n : lengths) {
        const long long total = static_cast<long long>(data.size());
        // Rotation table exp(sigma 2 pi i m / n), m = 0 .. n-1, used with m = j k mod n.
        std::vector<long double> c(n), s(n);
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int m = 0; m < n; ++m) {
            const long double angle = sigma * 2.0L * pi * m / n;
            c[m] = std::cos(angle);
            s[m] = std::sin(angle);
        }
        std::vector<long double> line_re(n), line_im(n);
        for (long long outer = 0; outer < total; outer += faster * n) {
            for (long long inner = 0; inner < faster; ++inner) {
                const long long first = outer + inner;
                for (int k = 0; k < n; ++k) {
                    long double sr = 0.0L, si = 0.0L;
                    long long m = 0;
                    for (int j = 0; j < n; ++j) {
                        const long double xr = data.re[first + j * faster];
                        const long double xi = data.im[first + j * faster];
                        sr += xr * c[m] - xi * s[m];
                        si += xr * s[m] + xi * c[m];
                        m += k;
                        if (m >= n) m -= n;
                    }
                    line_re[k] = sr;
                    line_im[k] = si;
                }
                for (int k = 0; k < n; ++k) {
                    data.re[first + k * faster] = line_re[k];
                    data.im[first + k * faster] = line_im[k];
                }
            }
        }
        faster *= n;
    }
    return data;
}

template <class T>
double relative_error(const Split<T>& a, const Wide& b) {
    long double worst = 0.0L, largest = 0.0L;
    for (std::size_t e = 0; e < b.size(); ++e) {
        const long double dr = static_cast<long double>(a.re[e]) - b.re[e];
        const long double di = static_cast<long double>(a.im[e]) - b.im[e];
        worst = std::max(worst, std::sqrt(dr * dr + di * di));
        largest = std::max(largest, std::sqrt(b.re[e] * b.re[e] + b.im[e] * b.im[e]));
    }
    return static_cast<double>(largest == 0.0L ? worst : worst / largest);
}

template <class Action>
std::string stderr_of(Action action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
