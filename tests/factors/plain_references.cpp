/*
 * Computes a correlation, a luminance and an edge figure for a picture pair with direct loops, to
 * compare bit by bit with faster versions. The caller owns the planes, and the functions write
 * their per-pixel results into them. The luminance path fills the error plane, weights it in place
 * through a forward and an inverse transform, then divides its energy by that of the reference.
 * Sums run in a fixed order, because floating-point addition in another order may change the last
 * bits.
 */
#include "plain_references.h"

#include <algorithm>
#include <cmath>

#include "factors/distortion_factors.h"
#include "factors/frequency_weights.h"
#include "factors/luminance.h"
#include "factors/weighting_filters.h"
#include "fft.h"

namespace {

struct Lag {
    int dy;
    int dx;
};
// One offset from each opposite pair in the 5 x 5 neighbourhood: 24 neighbours give 12 lags. dx is
// never negative, so only the row range needs trimming at both ends.
const Lag lags[] = {{-2, 1}, {-2, 2}, {-1, 1}, {-1, 2}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};

double plain_lag_term(Plane error, int width, int height, int r, int c, const Lag& lag) {
    const int top = std::max(r - 2, 0), bottom = std::min(r + 2, height - 1);
    const int left = std::max(c - 2, 0), right = std::min(c + 2, width - 1);
    double n = 0.0, sx = 0.0, sy = 0.0, sxy = 0.0;
    // Both samples must lie in the clipped window. In the top left corner of a large picture the
    // window is rows and columns 0 to 2, so lag (2, 2) leaves the single pair (0,0)-(2,2).
    for (int i = top + std::max(-lag.dy, 0); i <= bottom - std::max(lag.dy, 0); ++i) {
        for (int j = left; j <= right - lag.dx; ++j) {
            const double x = double_row(error, i)[j];
            const double y = double_row(error, i + lag.dy)[j + lag.dx];
            n = n + 1.0;
            sx = sx + x;
            sy = sy + y;
            sxy = sxy + x * y;
        }
    }
    // Sample covariance; with fewer than two pairs the divisor would be zero or negative, so the
    // term is 0.
    const double cov = n > 1.0 ? (sxy - sx * sy / n) / (n - 1.0) : 0.0;
    const double magnitude = std::fabs(cov);
    return magnitude == 0.0 ? 0.0 : std::pow(magnitude, 0.25);
}

double exp_weight(unsigned char a, unsigned char b) {
    return std::exp(-0.02 * std::fabs(static_cast<double>(a) - static_cast<double>(b)));
}

}  // namespace

double plain_correlation_factor(Plane error, Plane map, int width, int height) {
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // M is input as well as output: the twelve terms are added to what the caller left
            // there.
            double total = double_row(map, r)[c];
            for (const Lag& lag : lags) total = total + plain_lag_term(error, width, height, r, c, lag);
            double_row(map, r)[c] = total;
        }
    }
    double sum = 0.0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) sum = sum + std::fabs(double_row(map, r)[c]);
    const int pixel_count = width * height;
    return sum / pixel_count;
}

void plain_frequency_weighting(Plane plane, int width, int height, bool bandpass) {
    const int lengths[2] = {width, height};
    // The picture is real, so this part must start at zero; nothing here fills it, so the zeros
    // come from alloc_plane.
    Plane imaginary = alloc_plane(width, height, 8);
    double* re = double_row(plane, 0);
    double* im = double_row(imaginary, 0);
    fftn(2, lengths, re, im, +1, 0.0);
    const double k = cycles_per_degree_factor(4.0);
    const BandpassConstants constants = bandpass_constants(4.0);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const int u = frequency_index(j, width), v = frequency_index(i, height);
            const double q = bandpass ? bandpass_weight(u, v, constants) : lowpass_weight(u, v, k);
            re[i * width + j] = re[i * width + j] * q;
            im[i * width + j] = im[i * width + j] * q;
        }
    }
    fftn(2, lengths, re, im, -1, static_cast<double>(width * height));
    fftrelease();
    free_plane(imaginary);
}

double plain_luminance_error_factor(Plane reference, Plane coded, Plane error, Plane map, int width, int height) {
    double reference_energy = 0.0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const double a = luminance_nonlinearity(byte_row(reference, r)[c]);
            const double b = luminance_nonlinearity(byte_row(coded, r)[c]);
            double_row(error, r)[c] = a - b;
            reference_energy = reference_energy + a * a;
        }
    }
    plain_frequency_weighting(error, width, height, true);
    const double error_energy = visible_error_energy(error, map, width, height);
    // An all-black reference has zero energy, and the factor is then 0 instead of a division by
    // zero.
    return reference_energy == 0.0 ? 0.0 : error_energy / reference_energy;
}

double plain_edge_error_factor(Plane reference, Plane error, Plane edges, Plane map, int width, int height) {
    int edge_count = 0;
    double total = 0.0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (uint16_row(edges, r)[c] < 400) continue;
            edge_count = edge_count + 1;
            // Clipped to the interior because the weights read all four direct neighbours; with
            // one or two rows the range is empty.
            for (int i = std::max(r - 4, 1); i <= std::min(r + 4, height - 2); ++i) {
                for (int j = std::max(c - 4, 1); j <= std::min(c + 4, width - 2); ++j) {
                    double& m = double_row(map, i)[j];
                    // A nonzero entry marks a position already counted by an overlapping window,
                    // so the map must be zero on entry.
                    if (m != 0.0) continue;
                    m = (exp_weight(byte_row(reference, i)[j - 1], byte_row(reference, i)[j + 1]) +
                         exp_weight(byte_row(reference, i - 1)[j], byte_row(reference, i + 1)[j])) *
                        std::fabs(double_row(error, i)[j]);
                    total = total + m;
                }
            }
        }
    }
    return edge_count == 0 ? 0.0 : total / edge_count;
}
