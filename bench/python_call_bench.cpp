// One score of the same pair through the library's C call and through the Python module's
// zomi.score, side by side in one process: what the module adds to the library's own time. The
// interpreter is embedded; the module is the built one (BUILD/python). At 256 x 256 the sample
// pair, and a pair of 8 x 8 where the call's fixed cost shows. Also the five maps both ways.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "zomi.h"

namespace py = pybind11;

namespace {

constexpr int sample_side = 256;
constexpr int small_side = 8;

struct Pair {
    int side = 0;
    std::vector<std::uint8_t> reference;
    std::vector<std::uint8_t> coded;
};

std::vector<std::uint8_t> read_sample(const char* name) {
    const std::string path = std::string(SAMPLE_DIR) + "/" + name;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(sample_side) * sample_side);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr || std::fread(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
        throw std::runtime_error("can't read " + path);
    }
    std::fclose(file);
    return pixels;
}

// The sample pair (astronaut at JPEG quality 30) for side 256; its top-left corner otherwise.
const Pair& pair_of_side(int side) {
    static const std::vector<std::uint8_t> reference = read_sample("astronaut.raw");
    static const std::vector<std::uint8_t> coded = read_sample("astronaut-q30.raw");
    static Pair pairs[2];
    Pair& pair = pairs[side == sample_side ? 0 : 1];
    if (pair.side == 0) {
        pair.side = side;
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                pair.reference.push_back(reference[r * sample_side + c]);
                pair.coded.push_back(coded[r * sample_side + c]);
            }
        }
    }
    return pair;
}

zomi_picture picture_of(const std::vector<std::uint8_t>& pixels, int side) {
    return zomi_picture{pixels.data(), side, side, 0};
}

void library_call(benchmark::State& state, bool with_maps) {
    const int side = static_cast<int>(state.range(0));
    const Pair& pair = pair_of_side(side);
    const zomi_picture reference = picture_of(pair.reference, side);
    const zomi_picture coded = picture_of(pair.coded, side);
    zomi_options options = zomi_default_options();
    std::vector<double> maps(with_maps ? ZOMI_FACTOR_COUNT * pair.reference.size() : 0);
    for (int k = 0; with_maps && k < ZOMI_FACTOR_COUNT; ++k) options.factor_maps[k] = maps.data() + k * pair.reference.size();
    zomi_result result;
    for (auto _ : state) {
        if (zomi_score(&reference, &coded, &options, &result) != ZOMI_OK) state.SkipWithError("zomi_score failed");
        benchmark::DoNotOptimize(result);
    }
}

void python_call(benchmark::State& state, const char* function) {
    const int side = static_cast<int>(state.range(0));
    const Pair& pair = pair_of_side(side);
    const py::object call = py::module_::import("zomi").attr(function);
    const py::array_t<std::uint8_t> reference({side, side}, pair.reference.data());
    const py::array_t<std::uint8_t> coded({side, side}, pair.coded.data());
    for (auto _ : state) {
        py::object result = call(reference, coded);
        benchmark::DoNotOptimize(result.ptr());
    }
}

void BM_LibraryScore(benchmark::State& state) { library_call(state, false); }
void BM_PythonScore(benchmark::State& state) { python_call(state, "score"); }
void BM_LibraryMaps(benchmark::State& state) { library_call(state, true); }
void BM_PythonMaps(benchmark::State& state) { python_call(state, "maps"); }

BENCHMARK(BM_LibraryScore)->Arg(sample_side)->Arg(small_side)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PythonScore)->Arg(sample_side)->Arg(small_side)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryMaps)->Arg(sample_side)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PythonMaps)->Arg(sample_side)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    py::scoped_interpreter interpreter;
    py::module_::import("sys").attr("path").attr("insert")(0, ZOMI_PYTHON_MODULE_DIR);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
