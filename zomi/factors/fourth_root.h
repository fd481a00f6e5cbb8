// The fourth root of factor 4's lag terms, guarded_pow(|v|, 0.25), computed in AVX2 (or AVX-512)
// registers with fused multiply-add at the cost of two square roots and a division, giving the
// very bits of std::pow: values where that cannot be guaranteed (the hard values) are handed to
// std::pow.
#pragma once

// Whether the fast fourth root runs on this processor (x86-64 with AVX2 and FMA).
bool fast_fourth_root_available();

// roots[k] = guarded_pow(|values[k]|, 0.25) for k < count, bit for bit, by the fast root; returns
// how many of them were hard. Only to be called where fast_fourth_root_available().
long fast_fourth_roots(const double* values, double* roots, long count);

// Whether the fast fourth root also runs in AVX-512 registers on this processor (AVX-512F, AVX2
// and FMA).
bool wide_fourth_root_available();

// fast_fourth_roots in AVX-512 registers, eight values per register: the same roots and the same
// count of hard values. Only to be called where wide_fourth_root_available().
long wide_fourth_roots(const double* values, double* roots, long count);
