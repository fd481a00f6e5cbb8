// Splitting a length into the kernel's symmetric factor list.
#include "factorize.h"

namespace {

constexpr int sixteen = 16;  // a square factor 4 stands for 4 x 4
constexpr int largest_centre = 4;  // what is left at most when the centre is a single factor

void append(FactorList& list, int factor) { list.factors[list.count++] = factor; }

}  // namespace

FactorList factorize(int length) {
    FactorList list;
    int m = length;
    while (m % sixteen == 0) {
        append(list, 4);
        m /= sixteen;
    }
    // Candidates are held in 64 bits: their squares, and the candidate after the largest prime
    // below 2^31, do not fit in an int.
    long long j = 3;
    do {
        while (m % (j * j) == 0) {
            append(list, static_cast<int>(j));
            m = static_cast<int>(m / (j * j));
        }
        j += 2;
    } while (j * j <= m);
    if (m <= largest_centre) {
        list.sq_count = list.count;
        if (m != 1) append(list, m);
    } else {
        if (m % 4 == 0) {
            append(list, 2);
            m /= 4;
        }
        list.sq_count = list.count;
        // Candidates 2, 3, 5, 7, ...: each distinct prime of m is appended once, in increasing order.
        j = 2;
        do {
            if (m % j == 0) {
                append(list, static_cast<int>(j));
                m = static_cast<int>(m / j);
            }
            j = (j == 2) ? 3 : j + 2;
        } while (j <= m);
    }
    for (int k = list.sq_count; k >= 1; --k) append(list, list.factors[k - 1]);
    return list;
}
