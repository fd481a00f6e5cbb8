// The two frequency weightings: forward transform, weight every sample, inverse transform.
#include "factors/weighting_filters.h"

#include <algorithm>

#include "factors/frequency_weights.h"
#include "fft.h"
#include "fft_finished.h"
#include "messages.h"

namespace {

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

// Fills the table with lowpass_weight(u, v, k). The weight depends on u * u + v * v alone, so
// where (v, u) is in the table too it takes the same value, computed once for the two.
void fill_lowpass_table(const WeightTable& table, double k) {
    for (int v = 0; v < table.v_count; ++v) {
        double* row = double_row(table.weights, v);
        for (int u = 0; u < table.u_count; ++u) {
            const bool mirrored = v < table.u_count && u < table.v_count;   // (v, u) is in the table too
            if (mirrored && u < v) continue;                                 // filled with (v, u)
            row[u] = lowpass_weight(u, v, k);
            if (mirrored && u != v) double_row(table.weights, u)[v] = row[u];
        }
    }
}

// The weighting as the forward transform's results are written back: element (row i, column j)
// times the weight of its frequency pair, both parts; row frequency_index(i, height) of the
// table, column j below width / 2 at u = j, the others at u = width - j.
struct WeightWriter {
    const WeightTable* table;
    int width;
    int height;
};

void write_weighted(void* context, long element, long count, const double* from_re, const double* from_im,
                    double* to_re, double* to_im) {
    const WeightWriter& writer = *static_cast<const WeightWriter*>(context);
    const int half = writer.width / 2;
    long k = 0;
    while (k < count) {
        const long position = element + k;
        const int i = static_cast<int>(position / writer.width);
        const int first_j = static_cast<int>(position % writer.width);
        const long in_row = std::min<long>(count - k, writer.width - first_j);
        const double* weights = double_row(writer.table->weights, frequency_index(i, writer.height));
        // Columns below half read the weights forwards, the others backwards from u = width - j.
        const long below_half = std::clamp<long>(half - first_j, 0, in_row);
        const double* forwards = weights + first_j;
        for (long x = 0; x < below_half; ++x) {
            to_re[k + x] = from_re[k + x] * forwards[x];
            to_im[k + x] = from_im[k + x] * forwards[x];
        }
        const double* backwards = weights + (writer.width - first_j);
        for (long x = below_half; x < in_row; ++x) {
            to_re[k + x] = from_re[k + x] * backwards[-x];
            to_im[k + x] = from_im[k + x] * backwards[-x];
        }
        k += in_row;
    }
}

// The real part as it is (a single sample: the transform divides by nothing).
void write_unchanged_real(void*, long, long count, const double* from_re, const double*, double* to_re, double*) {
    for (long k = 0; k < count; ++k) to_re[k] = from_re[k];
}

// The inverse transform's division by the sample count, as its results are written back: the
// real part times 1 / count, the product the transform's own normalisation forms; the
// imaginary part, dropped, is not written.
void write_scaled_real(void* context, long, long count, const double* from_re, const double*, double* to_re,
                       double*) {
    const double factor = *static_cast<const double*>(context);
    for (long k = 0; k < count; ++k) to_re[k] = from_re[k] * factor;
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

// Transforms the plane forward, multiplies every sample (real and imaginary part) by its weight
// from the table, transforms back dividing by width * height and keeps the real part. The
// weighting is done as the forward transform writes its last results back, and the division as
// the inverse one does, each the same product of the same two values as in a sweep of its own.
// A failing transform is fatal; the FFT has already printed its own line. The imaginary plane
// and the table are released on return, also when a fatal() handler unwinds.
template <typename FillTable>
void weight_in_frequency_domain(Plane plane, int width, int height, const FillTable& fill_table) {
    Plane imaginary = alloc_plane(width, height, 8);
    const PlaneRelease release_imaginary(imaginary);
    double* real_data = double_row(plane, 0);
    double* imag_data = double_row(imaginary, 0);

    const WeightTable table = new_weight_table(width, height);
    const PlaneRelease release_table(table.weights);
    fill_table(table);

    WeightWriter weigh{&table, width, height};
    if (fft2_finished(width, height, real_data, imag_data, false, ElementFinish{write_weighted, &weigh}) != 0) {
        fatal(msg::fft_failed);
    }

    // The transform's normalisation: divisor `sample_count`, none for a single sample.
    const double sample_count = static_cast<double>(width * height);
    double factor = 1.0 / sample_count;
    const ElementFinish scale = sample_count == 1.0 ? ElementFinish{write_unchanged_real, nullptr}
                                                    : ElementFinish{write_scaled_real, &factor};
    if (fft2_finished(width, height, real_data, imag_data, true, scale) != 0) fatal(msg::fft_failed);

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
