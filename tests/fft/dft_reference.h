// Support code of the transform tests: split complex arrays, a direct evaluation of the discrete
// Fourier transform in long double, error measures and bitwise comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

template <class T>
struct Split {
    std::vector<T> re;
    std::vector<T> im;
    std::size_t size() const { return re.size(); }
};

using Wide = Split<long double>;

// Deterministic pseudo-random values in [-1, 1).
template <class T>
Split<T> random_split(std::size_t count, std::uint32_t seed);

// Converts between precisions.
template <class To, class From>
Split<To> convert(const Split<From>& from) {
    Split<To> to;
    to.re.assign(from.re.begin(), from.re.end());
    to.im.assign(from.im.begin(), from.im.end());
    return to;
}

// Transforms every line along each dimension of `lengths` (first fastest) directly from the
// formula X[k] = sum x[j] exp(sigma 2 pi i j k / n), in long double (support/direct_dft.h).
Wide direct_dft(const Wide& input, const std::vector<int>& lengths, int sigma);

// max |a - b| / max |b| over all elements (complex magnitudes).
template <class T>
double relative_error(const Split<T>& a, const Wide& b);

// True when both arrays hold exactly the same bits.
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

template <class T>
bool same_bits(const Split<T>& a, const Split<T>& b) {
    return same_bits(a.re, b.re) && same_bits(a.im, b.im);
}

// Runs `action` with standard error captured and returns what was written.
template <class Action>
std::string stderr_of(Action action);

#include "dft_reference_impl.h"
