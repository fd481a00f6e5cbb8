// The library's call beside the pipeline it wraps, at 256, 1024 and 2048 squared on the tiled
// sample pair: zomi_score without maps, with every map in both forms, and compute_factors called
// directly as the program calls it. The difference is what the library adds (argument checks,
// row tables, the lock, the copies of the maps).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "program/run_factors.h"
#include "planes/plane.h"
#include "program/settings.h"
#include "zomi.h"

namespace {

constexpr int sample_side = 256;

std::vector<std::uint8_t> read_sample(const char* path) {
    std::vector<std::uint8_t> pixels(sample_side * sample_side);
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr || std::fread(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::fclose(file);
    return pixels;
}

// An n x n picture tiled from a 256 x 256 sample and its mirror images, so that no seams show.
std::vector<std::uint8_t> mirror_tiled(const char* path, int n) {
    const std::vector<std::uint8_t> sample = read_sample(path);
    std::vector<std::uint8_t> tiled(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
        const int tile_row = r / sample_side, within_row = r % sample_side;
        const int source_row = tile_row % 2 == 0 ? within_row : sample_side - 1 - within_row;
        for (int c = 0; c < n; ++c) {
            const int tile_column = c / sample_side, within = c % sample_side;
            const int source_column = tile_column % 2 == 0 ? within : sample_side - 1 - within;
            tiled[static_cast<size_t>(r) * n + c] = sample[static_cast<size_t>(source_row) * sample_side + source_column];
        }
    }
    return tiled;
}

// The tiled pair (astronaut and its coding at quality 30) at one size, made once.
struct Pair {
    explicit Pair(int n)
        : side(n),
          reference(mirror_tiled(SAMPLE_DIR "/astronaut.raw", n)),
          coded(mirror_tiled(SAMPLE_DIR "/astronaut-q30.raw", n)) {}
    int side;
    std::vector<std::uint8_t> reference;
    std::vector<std::uint8_t> coded;
};

Pair& pair_of(int n) {
    static std::map<int, std::unique_ptr<Pair>> pairs;
    auto& pair = pairs[n];
    if (!pair) pair = std::make_unique<Pair>(n);
    return *pair;
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void count_pixels(benchmark::State& state, int n) {
    state.counters["pixels/s"] =
        benchmark::Counter(double(n) * n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ZomiScore(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Pair& pair = pair_of(n);
    const zomi_picture reference{pair.reference.data(), n, n, 0};
    const zomi_picture coded{pair.coded.data(), n, n, 0};
    zomi_result result;
    for (auto _ : state) {
        if (zomi_score(&reference, &coded, nullptr, &result) != ZOMI_OK) state.SkipWithError("zomi_score failed");
        benchmark::DoNotOptimize(result.score);
    }
    count_pixels(state, n);
}
BENCHMARK(BM_ZomiScore)->Apply(sizes);

void BM_ZomiScoreWithMaps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Pair& pair = pair_of(n);
    const zomi_picture reference{pair.reference.data(), n, n, 0};
    const zomi_picture coded{pair.coded.data(), n, n, 0};
    const size_t count = static_cast<size_t>(n) * n;
    std::vector<std::vector<double>> maps(ZOMI_FACTOR_COUNT, std::vector<double>(count));
    std::vector<std::vector<std::uint8_t>> pictures(ZOMI_FACTOR_COUNT, std::vector<std::uint8_t>(count));
    zomi_options options = zomi_default_options();
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        options.factor_maps[k] = maps[k].data();
        options.map_pictures[k] = pictures[k].data();
    }
    zomi_result result;
    for (auto _ : state) {
        if (zomi_score(&reference, &coded, &options, &result) != ZOMI_OK) state.SkipWithError("zomi_score failed");
        benchmark::DoNotOptimize(result.score);
    }
    count_pixels(state, n);
}
BENCHMARK(BM_ZomiScoreWithMaps)->Apply(sizes);

// The program's factor stage on the same pair (row tables into the same pixels).
void BM_ComputeFactorsDirect(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Pair& pair = pair_of(n);
    std::vector<void*> reference_rows(n), coded_rows(n);
    for (int r = 0; r < n; ++r) {
        reference_rows[r] = pair.reference.data() + static_cast<size_t>(r) * n;
        coded_rows[r] = pair.coded.data() + static_cast<size_t>(r) * n;
    }
    picture_width = n;
    picture_height = n;
    for (auto _ : state) benchmark::DoNotOptimize(compute_factors(reference_rows.data(), coded_rows.data()));
    count_pixels(state, n);
}
BENCHMARK(BM_ComputeFactorsDirect)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
