#include "factors/weighting_filters.h"

#include "factors/frequency_weights.h"
#include "fft.h"
#include "messages.h"

namespace {

constexpr int forward_sign = +1;
constexpr int inverse_sign = -1;
constexpr double no_scaling = 0.0;

// The weight of every frequency pair (u, v) that the plane's samples take, computed once per
// pair: row v, column u of a Plane of doubles. Each (u, v) stands for up to four samples, and a
// weight depends on nothing else, so the table holds exactly the values of per-sample calls.
template <typename WeightOf>
Plane frequency_weight_table(int width, int height, const WeightOf& weight_of) {
    // The largest frequency index along an axis of n samples is n - n / 2.
    const int u_count = width - width / 2 + 1;
    const int v_count = height - height / 2 + 1;
    Plane table = alloc_plane(u_count, v_count, 8);
    for (int v = 0; v < v_count; ++v) {
        double* weights = double_row(table, v);
        for (int u = 0; u < u_count; ++u) weights[u] = weight_of(u, v);
    }
    return table;
}

// Transforms the plane forward, multiplies every sample (real and imaginary part) by
// weight_of(u, v) in row-major order, transforms back dividing by width * height and keeps the
// real part. A failing transform is fatal; the FFT has already printed its own line.
template <typename WeightOf>
void weight_in_frequency_domain(Plane plane, int width, int height, const WeightOf& weight_of) {
    const int lengths[2] = {width, height};   // the first entry varies fastest: columns
    Plane imaginary = alloc_plane(width, height, 8);
    double* real_data = double_row(plane, 0);
    double* imag_data = double_row(imaginary, 0);

    if (fftn(2, lengths, real_data, imag_data, forward_sign, no_scaling) != 0) fatal(msg::fft_failed);

    Plane table = frequency_weight_table(width, height, weight_of);
    for (int i = 0; i < height; ++i) {
        const double* weights = double_row(table, frequency_index(i, height));
        double* real_row = double_row(plane, i);
        double* imag_row = double_row(imaginary, i);
        for (int j = 0; j < width; ++j) {
            const double q = weights[frequency_index(j, width)];
            real_row[j] = real_row[j] * q;
            imag_row[j] = imag_row[j] * q;
        }
    }
    free_plane(table);

    const double sample_count = static_cast<double>(width * height);
    if (fftn(2, lengths, real_data, imag_data, inverse_sign, sample_count) != 0) fatal(msg::fft_failed);

    fftrelease();
    free_plane(imaginary);
}

}  // namespace

void apply_lowpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    const double k = cycles_per_degree_factor(viewing_distance);
    weight_in_frequency_domain(plane, width, height, [k](int u, int v) { return lowpass_weight(u, v, k); });
}

void apply_bandpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    const BandpassConstants constants = bandpass_constants(viewing_distance);
    weight_in_frequency_domain(plane, width, height,
                               [&constants](int u, int v) { return bandpass_weight(u, v, constants); });
}
