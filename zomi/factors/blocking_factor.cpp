// Factor 3: blocking, the error's jumps across the column and row boundaries of the block grid.
#include <cmath>

#include "factors/distortion_factors.h"

namespace {

// Mean of `count` squares summing to `sum`; 0 over no boundaries.
double mean_or_zero(double sum, int count) {
    return count != 0 ? sum / count : 0.0;
}

}  // namespace

double blocking_factor(Plane error, Plane map, int width, int height, int block_size) {
    // A grid spacing of 0 or less has no boundaries (and the loops below could not advance).
    if (block_size <= 0) return 0.0;

    int column_count = 0;
    double column_sum = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* e = double_row(error, r);
        double* m = map != nullptr ? double_row(map, r) : nullptr;
        for (int c = block_size; c < width; c += block_size) {
            const double d = e[c] - e[c - 1];
            column_count = column_count + 1;
            column_sum = column_sum + d * d;
            if (m != nullptr) m[c] = d * d;
        }
    }
    const double column_mean = mean_or_zero(column_sum, column_count);

    // On a row boundary the map becomes the magnitude of both jumps; boundary columns between
    // the boundary rows keep the plain square of their column jump.
    int row_count = 0;
    double row_sum = 0.0;
    for (int r = block_size; r < height; r += block_size) {
        const double* e = double_row(error, r);
        const double* e_above = double_row(error, r - 1);
        double* m = map != nullptr ? double_row(map, r) : nullptr;
        for (int c = 0; c < width; ++c) {
            const double d = e[c] - e_above[c];
            row_count = row_count + 1;
            row_sum = row_sum + d * d;
            if (m != nullptr) m[c] = std::sqrt(d * d + m[c]);
        }
    }
    const double row_mean = mean_or_zero(row_sum, row_count);

    return std::sqrt(column_mean * column_mean + row_mean * row_mean);
}
