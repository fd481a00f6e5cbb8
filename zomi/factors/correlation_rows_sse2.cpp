#if defined(__x86_64__)

#include <emmintrin.h>

#include <cmath>

#include "factors/correlation_rows.h"
#include "factors/luminance.h"

namespace {

constexpr int lanes = 2;                        // doubles per SSE2 register
constexpr int window = 2 * correlation_reach + 1;
constexpr double covariance_exponent = 0.25;

// Adds the twelve lag terms onto map_row[c .. c + vectors * lanes - 1]. `rows` are the five
// window rows of the row, top first. Summing `vectors` registers side by side keeps several
// independent chains of additions in flight; every lane still adds its own pairs in order.
template <int vectors>
void correlate_group(const double* const rows[window], int c, double* map_row) {
    constexpr int width = vectors * lanes;
    alignas(16) double covariance[correlation_lag_count][width];
    for (int lag = 0; lag < correlation_lag_count; ++lag) {
        const int dy = correlation_lags[lag].dy;
        const int dx = correlation_lags[lag].dx;
        // Off the border the window is never clipped: window rows max(-dy, 0) to
        // 4 - max(dy, 0), window columns 0 to 4 - dx, so at least 3 x 3 pairs.
        const int first_row = dy < 0 ? -dy : 0;
        const int last_row = window - 1 - (dy > 0 ? dy : 0);
        const int last_column = window - 1 - dx;
        __m128d sum_x[vectors], sum_y[vectors], sum_xy[vectors];
        for (int v = 0; v < vectors; ++v) {
            sum_x[v] = _mm_setzero_pd();
            sum_y[v] = _mm_setzero_pd();
            sum_xy[v] = _mm_setzero_pd();
        }
        for (int i = first_row; i <= last_row; ++i) {
            const double* x_row = rows[i] + c - correlation_reach;
            const double* y_row = rows[i + dy] + c - correlation_reach + dx;
            for (int j = 0; j <= last_column; ++j) {
                for (int v = 0; v < vectors; ++v) {
                    const __m128d x = _mm_loadu_pd(x_row + j + v * lanes);
                    const __m128d y = _mm_loadu_pd(y_row + j + v * lanes);
                    sum_x[v] = _mm_add_pd(sum_x[v], x);
                    sum_y[v] = _mm_add_pd(sum_y[v], y);
                    sum_xy[v] = _mm_add_pd(sum_xy[v], _mm_mul_pd(x, y));
                }
            }
        }
        const double count = static_cast<double>((last_row - first_row + 1) * (last_column + 1));
        const __m128d n = _mm_set1_pd(count);
        const __m128d n_less_one = _mm_set1_pd(count - 1.0);
        for (int v = 0; v < vectors; ++v) {
            const __m128d centred = _mm_sub_pd(sum_xy[v], _mm_div_pd(_mm_mul_pd(sum_x[v], sum_y[v]), n));
            _mm_store_pd(covariance[lag] + v * lanes, _mm_div_pd(centred, n_less_one));
        }
    }
    for (int k = 0; k < width; ++k) {
        double total = map_row[c + k];
        for (int lag = 0; lag < correlation_lag_count; ++lag) {
            total = total + guarded_pow(std::fabs(covariance[lag][k]), covariance_exponent);
        }
        map_row[c + k] = total;
    }
}

}  // namespace

int correlation_row_sse2(Plane error, int width, int row, double* map_row) {
    const double* rows[window];
    for (int k = 0; k < window; ++k) rows[k] = double_row(error, row - correlation_reach + k);

    const int last_inner = width - 1 - correlation_reach;
    int c = correlation_reach;
    for (; c + 2 * lanes - 1 <= last_inner; c += 2 * lanes) correlate_group<2>(rows, c, map_row);
    for (; c + lanes - 1 <= last_inner; c += lanes) correlate_group<1>(rows, c, map_row);
    return c;
}

#endif
