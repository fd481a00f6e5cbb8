#include "factors/weighting_filters.h"

#include "factors/frequency_weights.h"
#include "fft.h"
#include "messages.h"

namespace {

constexpr int forward_sign = +1;
constexpr int inverse_sign = -1;
constexpr double no_scaling = 0.0;

// The table of weights: row v, column u of a Plane of doubles holds the weight of the frequency
// pair (u, v), for every pair the plane's samples take. Each (u, v) stands for up to four
// samples, and a weight depends on nothing else, so the table holds exactly the values of
// per-sample calls.
struct WeightTable {
    Plane weights;
    int u_count;   // columns: u from 0 to width - width / 2, the largest frequency index
    int v_count;   // rows: v from 0 to height - height / 2
};

WeightTable new_weight_table(int width, int height) {
    WeightTable table;
    table.u_count = width - width / 2 + 1;
    table.v_count = height - height / 2 + 1;
    table.weights = alloc_plane(table.u_count, table.v_count, 8);
    return table;
}

// Fills the table with lowpass_weight(u, v, k).
void fill_lowpass_table(const WeightTable& table, double k) {
    for (int v = 0; v < table.v_count; ++v) {
        double* row = double_row(table.weights, v);
        for (int u = 0; u < table.u_count; ++u) row[u] = lowpass_weight(u, v, k);
    }
}

// Fills the table with the band-pass weights; (u, v) and (v, u) have the same radial frequency,
// so where both are in the table their radial factors are computed once for the two.
void fill_bandpass_table(const WeightTable& table, const BandpassConstants& constants) {
    for (int v = 0; v < table.v_count; ++v) {
        double* row = double_row(table.weights, v);
        for (int u = 0; u < table.u_count; ++u) {
            const bool mirrored = v < table.u_count && u < table.v_count;   // (v, u) is in the table too
            if (mirrored && u < v) continue;                                 // filled with (v, u)
            const BandpassRadial radial = bandpass_radial(u, v, constants);
            row[u] = bandpass_weight_from(radial, u, v);
            if (mirrored && u != v) double_row(table.weights, u)[v] = bandpass_weight_from(radial, v, u);
        }
    }
}

// Transforms the plane forward, multiplies every sample (real and imaginary part) by
// its weight from the table in row-major order, transforms back dividing by width * height and keeps the
// real part. A failing transform is fatal; the FFT has already printed its own line. The
// imaginary plane and the table are released on return, also when a fatal() handler unwinds.
template <typename FillTable>
void weight_in_frequency_domain(Plane plane, int width, int height, const FillTable& fill_table) {
    const int lengths[2] = {width, height};   // the first entry varies fastest: columns
    Plane imaginary = alloc_plane(width, height, 8);
    const PlaneRelease release_imaginary(imaginary);
    double* real_data = double_row(plane, 0);
    double* imag_data = double_row(imaginary, 0);

    if (fftn(2, lengths, real_data, imag_data, forward_sign, no_scaling) != 0) fatal(msg::fft_failed);

    const WeightTable table = new_weight_table(width, height);
    const PlaneRelease release_table(table.weights);
    fill_table(table);
    for (int i = 0; i < height; ++i) {
        const double* weights = double_row(table.weights, frequency_index(i, height));
        double* real_row = double_row(plane, i);
        double* imag_row = double_row(imaginary, i);
        for (int j = 0; j < width; ++j) {
            const double q = weights[frequency_index(j, width)];
            real_row[j] = real_row[j] * q;
            imag_row[j] = imag_row[j] * q;
        }
    }

    const double sample_count = static_cast<double>(width * height);
    if (fftn(2, lengths, real_data, imag_data, inverse_sign, sample_count) != 0) fatal(msg::fft_failed);

    fftrelease();
}

}  // namespace

void apply_lowpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    const double k = cycles_per_degree_factor(viewing_distance);
    weight_in_frequency_domain(plane, width, height, [k](const WeightTable& table) { fill_lowpass_table(table, k); });
}

void apply_bandpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    const BandpassConstants constants = bandpass_constants(viewing_distance);
    weight_in_frequency_domain(plane, width, height,
                               [&constants](const WeightTable& table) { fill_bandpass_table(table, constants); });
}
