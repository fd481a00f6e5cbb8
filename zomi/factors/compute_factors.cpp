#include "factors/compute_factors.h"

#include <cstdio>
#include <initializer_list>

#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "factors/report_factor_map.h"
#include "score.h"
#include "settings.h"

namespace {

constexpr int factor_count = 5;
constexpr int double_size = 8;   // element size of a Plane of doubles

// The planes of the run; they stay reachable until the process ends.
Plane error_plane = nullptr;
Plane factor_map = nullptr;
Plane edge_map = nullptr;

// Gives back the planes of an earlier call, so that a second call in one process leaks nothing.
void release_planes() {
    for (Plane* plane : {&error_plane, &factor_map, &edge_map}) {
        if (*plane != nullptr) free_plane(*plane);
        *plane = nullptr;
    }
}

FactorMapObserver map_observer = nullptr;
void* map_observer_context = nullptr;

// Sets every element of a double Plane to 0.
void clear_plane(Plane plane, int width, int height) {
    for (int r = 0; r < height; ++r) {
        double* row = double_row(plane, r);
        for (int c = 0; c < width; ++c) row[c] = 0.0;
    }
}

// Reports factor `number` (1..5): the factor map's diagnostics, then at debug level 1 and
// above the factor line with the factor and its weighted value.
void report_factor(int number, double factor, int width, int height) {
    static const char* const names[factor_count] = {"factor1", "factor2", "factor3", "factor4", "factor5"};
    report_factor_map(names[number - 1], factor_map, width, height);
    if (map_observer != nullptr) map_observer(number, factor_map, width, height, map_observer_context);
    if (debug_level > 0) {
        std::fprintf(stderr, "factor%d: %14.10f, weighted: %11.8f\n", number, factor,
                     factor * score_weights[number]);
    }
}

}  // namespace

void observe_factor_maps(FactorMapObserver observer, void* context) {
    map_observer = observer;
    map_observer_context = context;
}

void release_factor_planes() { release_planes(); }

std::array<double, 5> compute_factors(Plane reference, Plane coded) {
    const int width = picture_width;
    const int height = picture_height;
    std::array<double, factor_count> factors{};

    release_planes();
    error_plane = alloc_plane(width, height, double_size);
    factor_map = alloc_plane(width, height, double_size);

    factors[0] = weighted_error_factor(reference, coded, error_plane, factor_map, width, height);
    report_factor(1, factors[0], width, height);

    factors[1] = luminance_error_factor(reference, coded, error_plane, factor_map, width, height);
    report_factor(2, factors[1], width, height);

    clear_plane(factor_map, width, height);
    factors[2] = blocking_factor(error_plane, factor_map, width, height, block_size);
    report_factor(3, factors[2], width, height);

    clear_plane(factor_map, width, height);
    factors[3] = correlation_factor(error_plane, factor_map, width, height);
    report_factor(4, factors[3], width, height);

    edge_map = edge_magnitude_map(reference, width, height);
    clear_plane(factor_map, width, height);
    factors[4] = edge_error_factor(reference, error_plane, edge_map, factor_map, width, height);
    report_factor(5, factors[4], width, height);

    return factors;
}
