#include <algorithm>
#include <cmath>

#include "factors/distortion_factors.h"
#include "factors/luminance.h"

namespace {

constexpr int lag_reach = 2;                   // the window is (2 * 2 + 1) x (2 * 2 + 1)
constexpr double covariance_exponent = 0.25;

}  // namespace

LagSums lag_sums(Plane error, int width, int height, int row, int column, int dy, int dx) {
    const int top = std::max(row - lag_reach, 0);
    const int bottom = std::min(row + lag_reach, height - 1);
    const int left = std::max(column - lag_reach, 0);
    const int right = std::min(column + lag_reach, width - 1);

    LagSums sums{0.0, 0.0, 0.0, 0.0};
    for (int i = top + std::max(-dy, 0); i <= bottom - std::max(dy, 0); ++i) {
        const double* x_row = double_row(error, i);
        const double* y_row = double_row(error, i + dy);
        for (int j = left; j <= right - dx; ++j) {
            const double x = x_row[j];
            const double y = y_row[j + dx];
            sums.count = sums.count + 1.0;
            sums.sum_x = sums.sum_x + x;
            sums.sum_y = sums.sum_y + y;
            sums.sum_xy = sums.sum_xy + x * y;
        }
    }
    return sums;
}

double lag_covariance(const LagSums& sums) {
    if (!(sums.count > 1.0)) return 0.0;
    const double product_of_sums = sums.sum_x * sums.sum_y;
    return (sums.sum_xy - product_of_sums / sums.count) / (sums.count - 1.0);
}

double local_correlation(Plane error, int width, int height, int row, int column, double start) {
    double total = start;
    // The twelve lags with dx > 0 or dy > 0: dy outer from -2, dx inner from 0.
    for (int dy = -lag_reach; dy <= lag_reach; ++dy) {
        for (int dx = 0; dx <= lag_reach; ++dx) {
            if (dx == 0 && dy <= 0) continue;
            const double covariance = lag_covariance(lag_sums(error, width, height, row, column, dy, dx));
            total = total + guarded_pow(std::fabs(covariance), covariance_exponent);
        }
    }
    return total;
}

double correlation_factor(Plane error, Plane map, int width, int height) {
    for (int r = 0; r < height; ++r) {
        double* m = double_row(map, r);
        for (int c = 0; c < width; ++c) {
            m[c] = local_correlation(error, width, height, r, c, m[c]);
        }
    }

    double total = 0.0;
    for (int r = 0; r < height; ++r) {
        const double* m = double_row(map, r);
        for (int c = 0; c < width; ++c) {
            total = total + std::fabs(m[c]);
        }
    }
    const int pixel_count = width * height;
    return total / pixel_count;
}
