// Template definitions of dft_reference.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "support/direct_dft.h"

template <class T>
Split<T> random_split(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    // Values are drawn as double for either T, real part before imaginary, so one seed gives float
    // tests the rounded double input.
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
    direct_dft(data.re, data.im, lengths, sigma);
    return data;
}

template <class T>
double relative_error(const Split<T>& a, const Wide& b) {
    // The two maxima are taken independently, so an error at a tiny element is measured against
    // the largest magnitude of b. The array a needs at least as many elements as b.
    long double worst = 0.0L, largest = 0.0L;
    for (std::size_t e = 0; e < b.size(); ++e) {
        const long double dr = static_cast<long double>(a.re[e]) - b.re[e];
        const long double di = static_cast<long double>(a.im[e]) - b.im[e];
        worst = std::max(worst, std::sqrt(dr * dr + di * di));
        largest = std::max(largest, std::sqrt(b.re[e] * b.re[e] + b.im[e] * b.im[e]));
    }
    // An all-zero reference would divide by zero, so the absolute error is returned instead.
    return static_cast<double>(largest == 0.0L ? worst : worst / largest);
}

template <class Action>
std::string stderr_of(Action action) {
    // GoogleTest allows one stderr capture at a time, so the action must not start its own.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
