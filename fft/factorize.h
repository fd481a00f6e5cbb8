// Splitting a length into the kernel's symmetric factor list.
#pragma once

#include "scratch.h"

// The factor list of one length: square factors, the square-free centre, the squares mirrored.
struct FactorList {
    int count = 0;     // entries in `factors`; above factor_table_size means the length is refused
    int sq_count = 0;  // number of square factors before the centre
    int factors[32] = {};  // room for the longest list any 32-bit length produces
};

// Factors `length` (at least 2): 16s as 4, odd squares j*j as j, one 4 as 2 when more than 4 is
// left, then the remaining distinct primes in increasing order, then the squares in reverse.
FactorList factorize(int length);
