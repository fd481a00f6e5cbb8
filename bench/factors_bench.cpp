// Speed of the factor stage's inner parts on a 256 x 256 picture.
#include <benchmark/benchmark.h>

#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "factors/frequency_weights.h"
#include "factors/weighting_filters.h"
#include "planes/plane.h"

namespace {

constexpr int side = 256;

// A double Plane with reproducible values in -128..128.
Plane noisy_plane() {
    Plane plane = alloc_plane(side, side, 8);
    unsigned state = 12345;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            state = state * 1664525u + 1013904223u;
            double_row(plane, r)[c] = static_cast<double>(state >> 8) / (1u << 16) - 128.0;
        }
    }
    return plane;
}

void BM_CorrelationFactor(benchmark::State& state) {
    Plane error = noisy_plane();
    Plane map = alloc_plane(side, side, 8);
    for (auto _ : state) {
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) double_row(map, r)[c] = 0.0;
        benchmark::DoNotOptimize(correlation_factor(error, map, side, side));
    }
    free_plane(map);
    free_plane(error);
}
BENCHMARK(BM_CorrelationFactor)->Unit(benchmark::kMillisecond);

void BM_LowpassWeights(benchmark::State& state) {
    const double k = cycles_per_degree_factor(4.0);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) sum += lowpass_weight(frequency_index(j, side), frequency_index(i, side), k);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LowpassWeights)->Unit(benchmark::kMicrosecond);

void BM_BandpassWeights(benchmark::State& state) {
    const BandpassConstants constants = bandpass_constants(4.0);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                sum += bandpass_weight(frequency_index(j, side), frequency_index(i, side), constants);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BandpassWeights)->Unit(benchmark::kMicrosecond);

void BM_BandpassWeighting(benchmark::State& state) {
    Plane plane = noisy_plane();
    for (auto _ : state) {
        apply_bandpass_weighting(plane, side, side, 4.0);
        benchmark::ClobberMemory();
    }
    free_plane(plane);
}
BENCHMARK(BM_BandpassWeighting)->Unit(benchmark::kMillisecond);

void BM_EdgeMap(benchmark::State& state) {
    Plane picture = alloc_plane(side, side, 1);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) byte_row(picture, r)[c] = static_cast<unsigned char>((r * 7 + c * 13) & 0xFF);
    for (auto _ : state) {
        Plane edges = edge_magnitude_map(picture, side, side);
        benchmark::DoNotOptimize(edges);
        free_plane(edges);
    }
    free_plane(picture);
}
BENCHMARK(BM_EdgeMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
