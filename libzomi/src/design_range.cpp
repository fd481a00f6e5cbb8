// Which weighted factors lie outside their design ranges, for weighted factors the caller formed
// (a mean over frames, say): the test zomi_score applies to its own.
#include "score.h"
#include "zomi.h"

unsigned zomi_out_of_range(const double weighted[ZOMI_FACTOR_COUNT]) {
    unsigned flags = 0;
    for (int k = 1; k <= ZOMI_FACTOR_COUNT; ++k)
        if (out_of_design_range(k, weighted[k - 1])) flags |= 1u << (k - 1);
    return flags;
}
