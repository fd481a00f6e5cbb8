// An independent model of what the transform is asked to do: how the dimension list is read and
// how a length splits into factors. The direct evaluation to compare with is the tests' own
// (tests/support/direct_dft.h).
#pragma once

#include <cstddef>
#include <vector>

// The dimension list as the front ends read it.
struct DimensionList {
    bool valid = true;            // false: a dimension error
    std::vector<int> lengths;     // the entries taken, first fastest
    long long total_count = 1;    // product of the entries (64-bit, so that it cannot wrap here)
};

// Reads `lengths` in the counted form (dim_count entries) or, when dim_count is 0 or the first
// entry is 0, in the terminated form (up to the first 0). `lengths` must end with a 0 entry.
DimensionList read_dimension_list(int dim_count, const std::vector<int>& lengths);

// Number of entries of the kernel's factor list for `length` (squares mirrored around the centre).
int factor_count(int length);

// Sum of the prime factors of `length`, with multiplicity: a measure of the kernel's work per element.
long long prime_factor_sum(int length);

// The divisor that a scaling asks for, or 1.0 when it asks for none.
double scaling_divisor(double scaling, long long total_count);
