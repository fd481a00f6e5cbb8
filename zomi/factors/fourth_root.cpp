// The fast fourth root over whole arrays, in AVX2 or AVX-512 registers, and the processor checks.
#include "factors/fourth_root.h"

#include <cmath>

#include "factors/fourth_root_lanes.h"
#include "factors/fourth_root_lanes_avx512.h"
#include "factors/luminance.h"

#if defined(__x86_64__)

bool fast_fourth_root_available() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

FOURTH_ROOT_TARGET long fast_fourth_roots(const double* values, double* roots, long count) {
    const long whole = count - count % root_lanes;
    long hard_count = fourth_roots_in_lanes(values, roots, whole);
    if (whole < count) {
        // The last few values in one register, its other lanes filled with zeros (never hard).
        double last_values[root_lanes] = {0.0, 0.0, 0.0, 0.0};
        double last_roots[root_lanes];
        for (long k = whole; k < count; ++k) last_values[k - whole] = values[k];
        hard_count += fourth_roots_in_lanes(last_values, last_roots, root_lanes);
        for (long k = whole; k < count; ++k) roots[k] = last_roots[k - whole];
    }
    return hard_count;
}

bool wide_fourth_root_available() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

WIDE_ROOT_TARGET long wide_fourth_roots(const double* values, double* roots, long count) {
    const long whole = count - count % wide_root_lanes;
    long hard_count = fourth_roots_in_wide_lanes(values, roots, whole);
    if (whole < count) {
        // The last few values in one register, its other lanes filled with zeros (never hard).
        double last_values[wide_root_lanes] = {};
        double last_roots[wide_root_lanes];
        for (long k = whole; k < count; ++k) last_values[k - whole] = values[k];
        hard_count += fourth_roots_in_wide_lanes(last_values, last_roots, wide_root_lanes);
        for (long k = whole; k < count; ++k) roots[k] = last_roots[k - whole];
    }
    return hard_count;
}

#else

bool fast_fourth_root_available() { return false; }

// Not reached (the processor has no fast root); std::pow for every value, all of them hard.
long fast_fourth_roots(const double* values, double* roots, long count) {
    for (long k = 0; k < count; ++k) roots[k] = guarded_pow(std::fabs(values[k]), 0.25);
    return count;
}

bool wide_fourth_root_available() { return false; }

long wide_fourth_roots(const double* values, double* roots, long count) { return fast_fourth_roots(values, roots, count); }

#endif
