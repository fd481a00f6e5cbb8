// libzomi's engines on all cores: N threads each scoring 256² pairs against one thread; one
// 4096² pair on an engine of the default thread count against one thread; one reference against
// 16 codings at 1024² through a handle with a held reference against 16 one-shot calls. Rounds of
// the compared runs alternate; each line is one measurement, for make_results.py.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zomi.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A reproducible n x n reference (shading, edges, texture) and codings of it.
struct Pictures {
    int side;
    std::vector<std::uint8_t> reference;
    std::vector<std::vector<std::uint8_t>> codings;

    Pictures(int n, int coding_count) : side(n), reference(static_cast<std::size_t>(n) * n) {
        std::uint32_t state = 12345;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const int shade = (r * 3 + c * 2) / (n / 64 + 1);
                const int edge = ((r / 37 + c / 53) % 2) * 60;
                reference[static_cast<std::size_t>(r) * n + c] = static_cast<std::uint8_t>((shade + edge + (next() >> 28)) & 0xFF);
            }
        }
        for (int k = 0; k < coding_count; ++k) {
            std::vector<std::uint8_t> coded = reference;
            const int step = 2 + k;   // coarser quantisation for later codings
            for (std::uint8_t& p : coded) p = static_cast<std::uint8_t>(p / step * step);
            codings.push_back(std::move(coded));
        }
    }
    zomi_picture ref() const { return {reference.data(), side, side, 0}; }
    zomi_picture coded(int k) const { return {codings[static_cast<std::size_t>(k)].data(), side, side, 0}; }
};

// Pairs per second of `threads` threads each scoring the 256² pair `calls` times with zomi_score.
double throughput(const Pictures& p, int threads, int calls) {
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    const Clock::time_point start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            const zomi_picture r = p.ref(), c = p.coded(0);
            zomi_result result;
            for (int i = 0; i < calls; ++i) {
                if (zomi_score(&r, &c, nullptr, &result) != ZOMI_OK) std::abort();
            }
        });
    }
    go.store(true);
    for (std::thread& worker : workers) worker.join();
    return threads * calls / seconds_since(start);
}

// Seconds of one engine call on the pair.
double engine_call(zomi_engine* engine, const Pictures& p) {
    const zomi_picture r = p.ref(), c = p.coded(0);
    zomi_engine_result result = zomi_engine_default_result();
    const Clock::time_point start = Clock::now();
    if (zomi_engine_score(engine, &r, &c, nullptr, &result) != ZOMI_OK) std::abort();
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int pool = argc > 2 ? std::atoi(argv[2]) : 8;

    // 1. Throughput of `pool` threads against one, 256² pairs.
    const Pictures small(256, 1);
    throughput(small, pool, 4);   // warm-up
    for (int round = 0; round < rounds; ++round) {
        const double one = throughput(small, 1, 40);
        const double many = throughput(small, pool, 40);
        std::printf("throughput256 threads=%d one=%.2f many=%.2f ratio=%.3f\n", pool, one, many, many / one);
    }

    // 2. One 4096² pair: default threads against one (each engine warmed by a first call).
    {
        const Pictures large(4096, 1);
        zomi_engine* single = zomi_engine_create(1);
        zomi_engine* all = zomi_engine_create(0);
        engine_call(single, large);
        engine_call(all, large);
        for (int round = 0; round < rounds; ++round) {
            const double t1 = engine_call(single, large);
            const double tn = engine_call(all, large);
            std::printf("large4096 threads=%d one=%.4f all=%.4f ratio=%.3f\n", zomi_engine_threads(all), t1, tn, tn / t1);
        }
        zomi_engine_release(single);
        zomi_engine_release(all);
    }

    // 3. One reference against 16 codings at 1024²: a one-thread handle with the reference held
    // against 16 one-shot calls, both on the calling thread.
    {
        constexpr int codings = 16;
        const Pictures sweep(1024, codings);
        zomi_engine* engine = zomi_engine_create(1);
        for (int round = 0; round < rounds; ++round) {
            Clock::time_point start = Clock::now();
            zomi_result result;
            const zomi_picture r = sweep.ref();
            for (int k = 0; k < codings; ++k) {
                const zomi_picture c = sweep.coded(k);
                if (zomi_score(&r, &c, nullptr, &result) != ZOMI_OK) std::abort();
            }
            const double one_shot = seconds_since(start);
            start = Clock::now();
            if (zomi_engine_set_reference(engine, &r) != ZOMI_OK) std::abort();
            zomi_engine_result held = zomi_engine_default_result();
            for (int k = 0; k < codings; ++k) {
                const zomi_picture c = sweep.coded(k);
                if (zomi_engine_score_coded(engine, &c, nullptr, &held) != ZOMI_OK) std::abort();
            }
            const double handle = seconds_since(start);
            std::printf("sweep1024 codings=%d one_shot=%.4f handle=%.4f ratio=%.3f\n", codings, one_shot, handle,
                        handle / one_shot);
        }
        zomi_engine_release(engine);
    }
    return 0;
}
