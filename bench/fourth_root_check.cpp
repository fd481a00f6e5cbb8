// The differential check of factor 4's fast fourth root against std::pow: runs a given number of
// values (10^9 by default) through fast_fourth_roots, through wide_fourth_roots where the processor
// has AVX-512 (each value through both) and through guarded_pow(|v|, 0.25), compares the bits,
// prints the first mismatches in full and, for each set of values, how many were hard and how many
// differ. The four sets: the covariances that pictures give (log-uniform over 2^-60 to 2^40, both
// signs); the exponent extremes (random fractions with exponents 950 to 1023 and -950 to -1074:
// across the ends 2^+-1000 of the registers' range, and the subnormals); every exponent (random
// fractions, exponents -1074 to 1023); random bit patterns (every sign, subnormal, infinity and
// NaN). Threads share the work; the exit status is 1 if any value differs.
//
// Usage: fourth_root_check [values [threads]]
#include <sched.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "factors/fourth_root.h"
#include "factors/luminance.h"

namespace {

constexpr long default_values = 1'000'000'000;
constexpr long chunk = 1 << 16;               // values a thread makes and checks at a time
constexpr int shown_mismatches = 20;           // mismatches printed in full
constexpr int set_count = 4;
const char* const set_names[set_count] = {"covariances of pictures (2^-60 to 2^40)",
                                          "exponent extremes (950 to 1023, -950 to -1074)",
                                          "every exponent (2^-1074 to 2^1023)", "random bit patterns"};
// Shares of the values, in sixteenths: most where pictures are, a good part at the extremes.
constexpr int set_sixteenths[set_count] = {10, 3, 2, 1};

// A small, fast generator of 64 random bits (splitmix64), one per thread.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }   // in [0, 1)
    double fraction() { return 1.0 + static_cast<double>(next() >> 12) * 0x1p-52; }   // in [1, 2)
    double sign() { return (next() & 1) ? -1.0 : 1.0; }
};

double make_value(int set, Random& random) {
    switch (set) {
        case 0:
            return random.sign() * std::exp2(-60.0 + 100.0 * random.unit());
        case 1: {
            const int high = 950 + static_cast<int>(random.next() % 74);    // 950 .. 1023
            const int low = -950 - static_cast<int>(random.next() % 125);   // -950 .. -1074
            return random.sign() * std::ldexp(random.fraction(), (random.next() & 1) ? high : low);
        }
        case 2:
            return random.sign() * std::ldexp(random.fraction(), -1074 + static_cast<int>(random.next() % 2098));
        default:
            return std::bit_cast<double>(random.next());
    }
}

struct Tally {
    std::atomic<long> values[set_count] = {};
    std::atomic<long> hard[set_count] = {};
    std::atomic<long> mismatches[set_count] = {};
    std::mutex print;
    int printed = 0;
};

// Checks `count` values of `set`, chunk by chunk, with the generator seeded from `seed`.
void check(int set, long count, std::uint64_t seed, Tally& tally) {
    Random random{seed};
    const bool wide = wide_fourth_root_available();
    std::vector<double> values(chunk), roots(chunk), wide_roots(chunk);
    for (long done = 0; done < count; done += chunk) {
        const long n = std::min(chunk, count - done);
        for (long k = 0; k < n; ++k) values[k] = make_value(set, random);
        const long hard = fast_fourth_roots(values.data(), roots.data(), n);
        // The wide registers must give the same roots and the same count of hard values.
        long mismatches = 0;
        if (wide && wide_fourth_roots(values.data(), wide_roots.data(), n) != hard) ++mismatches;
        for (long k = 0; k < n; ++k) {
            const double expected = guarded_pow(std::fabs(values[k]), 0.25);
            const bool fast_same = std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(roots[k]);
            const bool wide_same =
                !wide || std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(wide_roots[k]);
            if (fast_same && wide_same) continue;
            ++mismatches;
            std::lock_guard<std::mutex> lock(tally.print);
            if (tally.printed++ < shown_mismatches) {
                std::printf("mismatch: x = %a (%.17g): fast %a, wide %a, pow %a\n", values[k], values[k], roots[k],
                            wide ? wide_roots[k] : roots[k], expected);
            }
        }
        tally.values[set] += n;
        tally.hard[set] += hard;
        tally.mismatches[set] += mismatches;
    }
}

int usable_cores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(1, CPU_COUNT(&cores));
}

}  // namespace

int main(int argc, char** argv) {
    const long total = argc > 1 ? std::atol(argv[1]) : default_values;
    const int threads = argc > 2 ? std::atoi(argv[2]) : usable_cores();
    if (total <= 0 || threads <= 0) {
        std::fprintf(stderr, "usage: fourth_root_check [values [threads]]\n");
        return 2;
    }
    if (!fast_fourth_root_available()) {
        std::printf("no AVX2 with FMA on this processor: factor 4 takes std::pow, nothing to check\n");
        return 0;
    }
    std::printf("registers checked: AVX2%s\n", wide_fourth_root_available() ? " and AVX-512" : "");
    Tally tally;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int set = 0; set < set_count; ++set) {
                const long in_set = total / 16 * set_sixteenths[set];
                const long share = in_set / threads + (t < in_set % threads ? 1 : 0);
                check(set, share, 0x5eed0000ull + 97ull * static_cast<std::uint64_t>(t) + static_cast<std::uint64_t>(set),
                      tally);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    long values = 0, hard = 0, mismatches = 0;
    for (int set = 0; set < set_count; ++set) {
        std::printf("%-52s %12ld values, hard %.4f %%, %ld mismatches\n", set_names[set], tally.values[set].load(),
                    100.0 * double(tally.hard[set]) / double(std::max(1L, tally.values[set].load())),
                    tally.mismatches[set].load());
        values += tally.values[set];
        hard += tally.hard[set];
        mismatches += tally.mismatches[set];
    }
    std::printf("%-52s %12ld values, hard %.4f %%, %ld mismatches\n", "all", values,
                100.0 * double(hard) / double(values), mismatches);
    return mismatches == 0 ? 0 : 1;
}
