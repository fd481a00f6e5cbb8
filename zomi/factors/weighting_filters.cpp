// The two frequency weightings: forward transform, weight every sample, inverse transform.
#include "factors/weighting_filters.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "factors/frequency_weights.h"
#include "fft.h"
#include "fft_finished.h"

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

// The table's shape for a width x height plane, without its plane.
WeightTable table_shape(int width, int height) {
    WeightTable table;
    table.u_count = width - width / 2 + 1;
    table.v_count = height - height / 2 + 1;
    table.weights = nullptr;
    return table;
}

// Fills row v of the table with lowpass_weight(u, v, k). The weight depends on u * u + v * v
// alone, so where (v, u) is in the table too it takes the same value, computed once for the two:
// row v fills its columns from v on and the same entries of the rows below, so that the rows
// together fill every entry exactly once, whatever thread fills which row.
void fill_lowpass_row(const WeightTable& table, int v, double k) {
    {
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

// Fills row v of the table with the band-pass weights; (u, v) and (v, u) have the same radial
// frequency, so where both are in the table their radial factors are computed once for the two
// (filled as in fill_lowpass_row).
void fill_bandpass_row(const WeightTable& table, int v, const BandpassConstants& constants) {
    {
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

// Rows of the plane per item when workers clear the imaginary plane.
constexpr int rows_per_item = 8;

// Transforms the plane forward, multiplies every sample (real and imaginary part) by its weight
// from the table, transforms back dividing by width * height and keeps the real part. The
// weighting is done as the forward transform writes its last results back, and the division as
// the inverse one does, each the same product of the same two values as in a sweep of its own.
// `imaginary` is cleared first; the table is made and filled (fill_row(table, v) for each row v)
// when `table` is null, and kept there. A failing transform throws
// EngineFailure{transform_failed}; the transform has already sent its own line to the engine's sink.
template <typename FillRow>
void weight_in_frequency_domain(Engine& engine, Plane plane, Plane imaginary, Plane& table_plane, int width,
                                int height, const FillRow& fill_row) {
    WorkerPool& pool = engine.pool();
    const long row_items = (height + rows_per_item - 1) / rows_per_item;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(double);
    pool.for_each(row_items, [&](long item, int) {
        const int last = std::min(height, static_cast<int>(item + 1) * rows_per_item);
        for (int i = static_cast<int>(item) * rows_per_item; i < last; ++i) std::memset(imaginary[i], 0, row_bytes);
    });
    engine.check_stop();

    WeightTable table = table_shape(width, height);
    if (table_plane == nullptr) {
        // Kept by the caller only once whole: a table cut short by a stop or a failure is freed,
        // so that no later call finds it half filled.
        table.weights = alloc_plane(engine.store(), table.u_count, table.v_count, 8);
        try {
            pool.for_each(table.v_count, [&](long v, int) { fill_row(table, static_cast<int>(v)); });
            engine.check_stop();
        } catch (...) {
            free_plane(table.weights);
            throw;
        }
        table_plane = table.weights;
    }
    table.weights = table_plane;

    double* real_data = double_row(plane, 0);
    double* imag_data = double_row(imaginary, 0);
    WeightWriter weigh{&table, width, height};
    if (fft2_finished(engine.scratch(), &pool, width, height, real_data, imag_data, false,
                      ElementFinish{write_weighted, &weigh}) != 0) {
        throw EngineFailure{EngineError::transform_failed};
    }
    engine.check_stop();

    // The transform's normalisation: divisor `sample_count`, none for a single sample.
    const double sample_count = static_cast<double>(width * height);
    double factor = 1.0 / sample_count;
    const ElementFinish scale = sample_count == 1.0 ? ElementFinish{write_unchanged_real, nullptr, true}
                                                    : ElementFinish{write_scaled_real, &factor, true};
    if (fft2_finished(engine.scratch(), &pool, width, height, real_data, imag_data, true, scale) != 0) {
        throw EngineFailure{EngineError::transform_failed};
    }
    engine.check_stop();
}

// Runs a weighting on a one-thread engine of its own, with a fresh imaginary plane and table.
template <typename Weighting>
void weight_alone(int width, int height, const Weighting& weighting) {
    Engine engine(1);
    Plane imaginary = alloc_plane(engine.store(), width, height, 8);
    const PlaneRelease release_imaginary(imaginary);
    Plane table = nullptr;
    try {
        weighting(engine, imaginary, table);
    } catch (...) {
        if (table != nullptr) free_plane(table);
        throw;
    }
    free_plane(table);
}

}  // namespace

void apply_lowpass_weighting(Engine& engine, Plane plane, Plane imaginary, Plane& table, int width, int height,
                             double viewing_distance) {
    const double k = cycles_per_degree_factor(viewing_distance);
    weight_in_frequency_domain(engine, plane, imaginary, table, width, height,
                               [k](const WeightTable& t, int v) { fill_lowpass_row(t, v, k); });
}

void apply_bandpass_weighting(Engine& engine, Plane plane, Plane imaginary, Plane& table, int width, int height,
                              double viewing_distance) {
    const BandpassConstants constants = bandpass_constants(viewing_distance);
    weight_in_frequency_domain(engine, plane, imaginary, table, width, height,
                               [&constants](const WeightTable& t, int v) { fill_bandpass_row(t, v, constants); });
}

void apply_lowpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    weight_alone(width, height, [&](Engine& engine, Plane imaginary, Plane& table) {
        apply_lowpass_weighting(engine, plane, imaginary, table, width, height, viewing_distance);
    });
}

void apply_bandpass_weighting(Plane plane, int width, int height, double viewing_distance) {
    weight_alone(width, height, [&](Engine& engine, Plane imaginary, Plane& table) {
        apply_bandpass_weighting(engine, plane, imaginary, table, width, height, viewing_distance);
    });
}
