/*
 * Gives the expected side of the transform checks with plain integer arithmetic: which entries a
 * dimension list yields, how many factors a length splits into, and which divisor a scaling stands
 * for.
 */
#include "fft_model.h"

#include <cmath>

DimensionList read_dimension_list(int dim_count, const std::vector<int>& lengths) {
    DimensionList list;
    // A leading 0 selects the terminated form even when dim_count is positive or negative.
    // Otherwise a negative dim_count takes no entries and leaves a valid, empty list with total 1.
    const bool terminated = dim_count == 0 || lengths[0] == 0;
    for (std::size_t i = 0; terminated ? lengths[i] != 0 : static_cast<long long>(i) < dim_count; ++i) {
        const int n = lengths[i];
        if (n <= 0) {
            list.valid = false;
            return list;
        }
        list.lengths.push_back(n);
        // Clamped far above any size the fuzz cases run, so that the product cannot overflow.
        constexpr long long ceiling = 1LL << 40;
        list.total_count = list.total_count > ceiling / n ? ceiling : list.total_count * n;
    }
    return list;
}

int factor_count(int length) {
    if (length < 2) return 0;
    long long m = length;
    int squares = 0;
    while (m % 16 == 0) {
        ++squares;
        m /= 16;
    }
    for (long long j = 3; j * j <= m; j += 2) {
        while (m % (j * j) == 0) {
            ++squares;
            m /= j * j;
        }
    }
    int centre = 0;
    // A remaining 4 counts as one centre factor, not as a square pair: 64 gives 16 * 4, so 2 * 1 +
    // 1 = 3. For 72, the squares 9 and 4 leave 2, which makes 5.
    if (m <= 4) {
        centre = m != 1 ? 1 : 0;
    } else {
        if (m % 4 == 0) {
            ++squares;
            m /= 4;
        }
        // m is square-free here: one centre factor per distinct prime.
        for (long long j = 2; j * j <= m; j = j == 2 ? 3 : j + 2) {
            if (m % j == 0) {
                ++centre;
                m /= j;
            }
        }
        if (m > 1) ++centre;
    }
    return 2 * squares + centre;
}

long long prime_factor_sum(int length) {
    long long sum = 0;
    long long m = length;
    for (long long p = 2; p * p <= m; ++p) {
        while (m % p == 0) {
            sum += p;
            m /= p;
        }
    }
    if (m > 1) sum += m;
    return sum;
}

// For 16 elements, -1.0 gives 16 and -4.0 gives 4; a NaN fails each comparison and comes back as
// it is.
double scaling_divisor(double scaling, long long total_count) {
    if (scaling == 0.0 || scaling == 1.0) return 1.0;
    if (scaling < -1.0) return std::sqrt(static_cast<double>(total_count));
    if (scaling < 0.0) return static_cast<double>(total_count);
    return scaling;
}
