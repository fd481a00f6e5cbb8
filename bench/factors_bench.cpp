// Speed of every stage of a run at 256 x 256, 1024 x 1024 and 4096 x 4096: reading the two
// pictures, each factor, each weighting filter, the edge map and the whole factor sequence.
// Factor 4 is timed along every dispatch path, those with std::pow beside the one with the fast
// fourth root, and beside the cost of its twelve calls of pow per pixel alone, on the very
// arguments factor 4 gives them; the fourth root alone is timed per value, fast and by std::pow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "program/run_factors.h"
#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "factors/fourth_root.h"
#include "factors/luminance.h"
#include "factors/weighting_filters.h"
#include "planes/plane.h"
#include "program/raw_image.h"
#include "program/settings.h"

namespace {

constexpr int sample_side = 256;
constexpr int covariance_lags = 12;
constexpr double covariance_exponent = 0.25;

void copy_plane(Plane from, Plane to, int width, int height) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) double_row(to, r)[c] = double_row(from, r)[c];
}

void clear_plane(Plane plane, int width, int height) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) double_row(plane, r)[c] = 0.0;
}

// An n x n picture tiled from a 256 x 256 sample and its mirror images, so that no seams show.
Plane mirror_tiled(const char* path, int n) {
    Plane sample = read_image(path, sample_side, sample_side);
    Plane tiled = alloc_plane(n, n, 1);
    for (int r = 0; r < n; ++r) {
        const int tile_row = r / sample_side, within_row = r % sample_side;
        const unsigned char* row = byte_row(sample, tile_row % 2 == 0 ? within_row : sample_side - 1 - within_row);
        for (int c = 0; c < n; ++c) {
            const int tile_column = c / sample_side, within = c % sample_side;
            byte_row(tiled, r)[c] = row[tile_column % 2 == 0 ? within : sample_side - 1 - within];
        }
    }
    free_plane(sample);
    return tiled;
}

// The inputs of the stages at one size: the tiled sample pair (astronaut and its JPEG-coded
// version at quality 30), the error that factor 2 leaves, the reference's edge map, and two
// work planes. Made once per size and kept for the benchmarks of that size.
struct Inputs {
    explicit Inputs(int n) : side(n) {
        reference = mirror_tiled(SAMPLE_DIR "/astronaut.raw", n);
        coded = mirror_tiled(SAMPLE_DIR "/astronaut-q30.raw", n);
        error = alloc_plane(n, n, 8);
        map = alloc_plane(n, n, 8);
        weighted_error_factor(reference, coded, error, map, n, n);
        luminance_error_factor(reference, coded, error, map, n, n);
        edges = edge_magnitude_map(reference, n, n);
        work = alloc_plane(n, n, 8);
    }
    ~Inputs() {
        for (Plane plane : {reference, coded, error, map, edges, work}) free_plane(plane);
    }
    int side;
    Plane reference, coded, error, map, edges, work;
};

Inputs& inputs(int n) {
    static std::map<int, std::unique_ptr<Inputs>> made;
    std::unique_ptr<Inputs>& slot = made[n];
    if (!slot) slot = std::make_unique<Inputs>(n);
    return *slot;
}

// Reports the time per pixel beside the time per iteration.
void count_pixels(benchmark::State& state, double pixels) {
    state.counters["per_pixel"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// ---- reading ----

void BM_ReadPictures(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    const std::string folder = "/tmp";
    const std::string ref_path = folder + "/zomi_bench_ref_" + std::to_string(n) + ".raw";
    const std::string coded_path = folder + "/zomi_bench_coded_" + std::to_string(n) + ".raw";
    write_image(in.reference, n, n, ref_path.c_str());
    write_image(in.coded, n, n, coded_path.c_str());
    for (auto _ : state) {
        Plane a = read_image(ref_path.c_str(), n, n);
        Plane b = read_image(coded_path.c_str(), n, n);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        free_plane(a);
        free_plane(b);
    }
    std::remove(ref_path.c_str());
    std::remove(coded_path.c_str());
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_ReadPictures)->Apply(sizes);

// ---- the weighting filters and the edge map ----

template <void (*apply)(Plane, int, int, double)>
void BM_Weighting(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) {
        state.PauseTiming();
        copy_plane(in.error, in.work, n, n);
        state.ResumeTiming();
        apply(in.work, n, n, viewing_distance);
        benchmark::ClobberMemory();
    }
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Weighting<apply_lowpass_weighting>)->Name("BM_LowpassWeighting")->Apply(sizes);
BENCHMARK(BM_Weighting<apply_bandpass_weighting>)->Name("BM_BandpassWeighting")->Apply(sizes);

void BM_EdgeMap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) {
        Plane edges = edge_magnitude_map(in.reference, n, n);
        benchmark::DoNotOptimize(edges);
        free_plane(edges);
    }
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_EdgeMap)->Apply(sizes);

// ---- the five factors, each on the planes the run gives it ----

void BM_Factor1(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) benchmark::DoNotOptimize(weighted_error_factor(in.reference, in.coded, in.work, in.map, n, n));
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Factor1)->Apply(sizes);

void BM_Factor2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) benchmark::DoNotOptimize(luminance_error_factor(in.reference, in.coded, in.work, in.map, n, n));
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Factor2)->Apply(sizes);

void BM_Factor3(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) {
        state.PauseTiming();
        clear_plane(in.map, n, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(blocking_factor(in.error, in.map, n, n, 8));
    }
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Factor3)->Apply(sizes);

// Factor 4 along path range(1) (0 plain, 1 sse2, 2 avx2, all with std::pow; 3 avx2_fma and 4
// avx512, with the fast fourth root); skipped where the processor lacks it.
void BM_Factor4(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto path = static_cast<CorrelationPath>(state.range(1));
    if (!correlation_path_available(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    Inputs& in = inputs(n);
    for (auto _ : state) {
        state.PauseTiming();
        clear_plane(in.map, n, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(correlation_factor_along(path, in.error, in.map, n, n));
    }
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Factor4)
    ->ArgNames({"n", "path"})
    ->Args({256, 0})->Args({256, 1})->Args({256, 2})->Args({256, 3})->Args({256, 4})
    ->Args({1024, 0})->Args({1024, 1})->Args({1024, 2})->Args({1024, 3})->Args({1024, 4})
    ->Args({4096, 1})->Args({4096, 2})->Args({4096, 3})->Args({4096, 4})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of factor 4: its twelve guarded_pow(|cov|, 0.25) calls per pixel, summed per pixel in
// lag order as factor 4 does, on the arguments of the error plane's pixels (computed beforehand).
// Up to 1024 x 1024 that is every pixel; at 4096 x 4096 a band of 256 rows in the middle (the
// arguments of all rows would take 1.6 GB); the per-pixel time is what compares.
// The covariances of factor 4 (twelve per pixel, in lag order) on `band` rows in the middle of the
// n x n error plane.
std::vector<double> lag_covariances(int n, int band) {
    Inputs& in = inputs(n);
    const int first_row = (n - band) / 2;
    static const int lag_list[covariance_lags][2] = {{-2, 1}, {-2, 2}, {-1, 1}, {-1, 2}, {0, 1}, {0, 2},
                                                     {1, 0},  {1, 1},  {1, 2},  {2, 0},  {2, 1}, {2, 2}};
    std::vector<double> covariances;
    covariances.reserve(static_cast<size_t>(band) * n * covariance_lags);
    for (int r = first_row; r < first_row + band; ++r)
        for (int c = 0; c < n; ++c)
            for (const auto& lag : lag_list)
                covariances.push_back(lag_covariance(lag_sums(in.error, n, n, r, c, lag[0], lag[1])));
    return covariances;
}

void BM_Factor4PowFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int band = n <= 1024 ? n : 256;
    std::vector<double> arguments = lag_covariances(n, band);
    for (double& argument : arguments) argument = std::fabs(argument);
    std::vector<double> totals(static_cast<size_t>(band) * n);
    for (auto _ : state) {
        const double* argument = arguments.data();
        for (double& total_of_pixel : totals) {
            double total = 0.0;
            for (int lag = 0; lag < covariance_lags; ++lag) total = total + guarded_pow(*argument++, covariance_exponent);
            total_of_pixel = total;
        }
        benchmark::DoNotOptimize(totals.data());
        benchmark::ClobberMemory();
    }
    count_pixels(state, double(band) * n);
}
BENCHMARK(BM_Factor4PowFloor)->Apply(sizes);

// The fourth root alone, guarded_pow(|cov|, 0.25), per value: by std::pow (range(0) = 0) or by the
// fast root in AVX2 (1) or AVX-512 registers (2), hard values included, on factor 4's covariances of 32 rows in the middle of the
// 256 x 256 error (98304 values; inputs and roots stay in the core's cache).
void BM_FourthRoot(benchmark::State& state) {
    const bool fast = state.range(0) >= 1;
    const bool wide = state.range(0) == 2;
    if (fast && !(wide ? wide_fourth_root_available() : fast_fourth_root_available())) {
        state.SkipWithError(wide ? "no AVX-512 with FMA on this processor" : "no AVX2 with FMA on this processor");
        return;
    }
    const std::vector<double> covariances = lag_covariances(sample_side, 32);
    const long count = static_cast<long>(covariances.size());
    std::vector<double> roots(covariances.size());
    long hard = 0;
    for (auto _ : state) {
        if (fast) {
            hard = wide ? wide_fourth_roots(covariances.data(), roots.data(), count)
                        : fast_fourth_roots(covariances.data(), roots.data(), count);
        } else {
            for (long k = 0; k < count; ++k) roots[k] = guarded_pow(std::fabs(covariances[k]), covariance_exponent);
        }
        benchmark::DoNotOptimize(roots.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_value"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (fast) state.counters["hard_fraction"] = double(hard) / double(count);
}
BENCHMARK(BM_FourthRoot)->ArgName("fast")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Factor5(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    for (auto _ : state) {
        state.PauseTiming();
        clear_plane(in.map, n, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(edge_error_factor(in.reference, in.error, in.edges, in.map, n, n));
    }
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_Factor5)->Apply(sizes);

// ---- the whole factor sequence, as a run calls it ----

void BM_ComputeFactors(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Inputs& in = inputs(n);
    picture_width = n;
    picture_height = n;
    for (auto _ : state) benchmark::DoNotOptimize(compute_factors(in.reference, in.coded));
    count_pixels(state, double(n) * n);
}
BENCHMARK(BM_ComputeFactors)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
