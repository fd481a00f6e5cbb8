// Forward-plus-inverse two-dimensional transform pairs (256 to 4096 squared, a few odd sizes and
// 1920 x 1080), as the weighting filters run them:
// forward with sign +1 and no scaling, back with sign -1 scaled by the point count. Reported as
// MFLOPS = 5 N log2(N) / t per transform (N points, t the time of one transform, half a pair),
// for the public front end, the plain traversal, and, when it is installed, FFTW's split-array
// interface under FFTW_ESTIMATE on one thread (the two plans of the pair and the same scaling
// loop; planning is timed apart, for both plans of a pair).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "fft.h"
#include "fft_internal.h"

#ifdef FFT_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace {

template <class T>
struct Plane2d {
    std::vector<T> re, im;
    Plane2d(int width, int height) : re(static_cast<std::size_t>(width) * height), im(re.size()) {
        std::mt19937 generator(1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (auto& v : re) v = static_cast<T>(value(generator));
    }
};

double flops_per_transform(int width, int height) {
    const double n = static_cast<double>(width) * height;
    return 5.0 * n * std::log2(n);
}

void report(benchmark::State& state, int width, int height) {
    state.counters["MFLOPS"] = benchmark::Counter(2.0 * flops_per_transform(width, height) * 1e-6 *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

template <class T, int (*Front)(int, const int[], T[], T[], int, double)>
void pair_of(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int lengths[] = {width, height};
    Plane2d<T> plane(width, height);
    const double count = static_cast<double>(width) * height;
    for (auto _ : state) {
        Front(2, lengths, plane.re.data(), plane.im.data(), 1, 0.0);
        Front(2, lengths, plane.re.data(), plane.im.data(), -1, count);
        benchmark::DoNotOptimize(plane.re.data());
    }
    fftrelease();
    report(state, width, height);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int n : {256, 512, 1024, 2048, 4096, 255, 257, 1000, 1021, 2039}) b->Args({n, n});
    b->Args({1920, 1080});   // a video frame: both sides take the factor-3 and factor-5 passes
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(pair_of<double, fftn>)->Name("fast/double")->Apply(sizes);
BENCHMARK(pair_of<double, fftn_plain>)->Name("plain/double")->Apply(sizes);
BENCHMARK(pair_of<float, fftnf>)->Name("fast/float")->Apply(sizes);
BENCHMARK(pair_of<float, fftnf_plain>)->Name("plain/float")->Apply(sizes);

#ifdef FFT_BENCH_WITH_FFTW

// FFTW's double and float interfaces under one name.
template <class T>
struct Fftw;

template <>
struct Fftw<double> {
    using Plan = fftw_plan;
    static Plan plan(int width, int height, double* ri, double* ii, double* ro, double* io) {
        fftw_iodim dims[2] = {{height, width, width}, {width, 1, 1}};
        return fftw_plan_guru_split_dft(2, dims, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void execute(Plan p) { fftw_execute(p); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
};

template <>
struct Fftw<float> {
    using Plan = fftwf_plan;
    static Plan plan(int width, int height, float* ri, float* ii, float* ro, float* io) {
        fftwf_iodim dims[2] = {{height, width, width}, {width, 1, 1}};
        return fftwf_plan_guru_split_dft(2, dims, 0, nullptr, ri, ii, ro, io, FFTW_ESTIMATE);
    }
    static void execute(Plan p) { fftwf_execute(p); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
};

template <class T>
void fftw_pair(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Plane2d<T> plane(width, height);
    T* re = plane.re.data();
    T* im = plane.im.data();
    // FFTW's forward sign is -1: the plan on swapped parts runs our sign +1, the plain one -1.
    auto plus = Fftw<T>::plan(width, height, im, re, im, re);
    auto minus = Fftw<T>::plan(width, height, re, im, re, im);
    const double factor = 1.0 / (static_cast<double>(width) * height);
    for (auto _ : state) {
        Fftw<T>::execute(plus);
        Fftw<T>::execute(minus);
        for (std::size_t e = 0; e < plane.re.size(); ++e) {
            re[e] = static_cast<T>(re[e] * factor);
            im[e] = static_cast<T>(im[e] * factor);
        }
        benchmark::DoNotOptimize(re);
    }
    Fftw<T>::destroy(plus);
    Fftw<T>::destroy(minus);
    report(state, width, height);
}

template <class T>
void fftw_planning(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Plane2d<T> plane(width, height);
    for (auto _ : state) {
        T* re = plane.re.data();
        T* im = plane.im.data();
        auto plus = Fftw<T>::plan(width, height, im, re, im, re);
        auto minus = Fftw<T>::plan(width, height, re, im, re, im);
        Fftw<T>::destroy(plus);
        Fftw<T>::destroy(minus);
    }
}

BENCHMARK(fftw_pair<double>)->Name("fftw/double")->Apply(sizes);
BENCHMARK(fftw_pair<float>)->Name("fftw/float")->Apply(sizes);
BENCHMARK(fftw_planning<double>)->Name("fftw_planning/double")->Apply(sizes);
BENCHMARK(fftw_planning<float>)->Name("fftw_planning/float")->Apply(sizes);

#endif

}  // namespace

BENCHMARK_MAIN();
