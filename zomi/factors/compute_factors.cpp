// The factor stage of a run: the five factors in their fixed order, chained through one error
// plane and one factor map, each reported as soon as it is known.
#include "factors/compute_factors.h"

#include <cstdio>
#include <initializer_list>

#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "program/report_factor_map.h"
#include "program/staged_images.h"
#include "score.h"
#include "program/settings.h"

namespace {

constexpr int factor_count = 5;
constexpr int double_size = 8;   // element size of a Plane of doubles

// The planes of the run; they stay reachable until the process ends.
//   error_plane (E)  handed from factor to factor; what it holds is stated at each call below.
//   factor_map (M)   the map of the factor just computed, seen by report_factor_map(); cleared
//                    before factors 3, 4 and 5, which add onto zeros.
//   edge_map (G)     the edge magnitudes of the reference, made for factor 5 alone.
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
    discard_staged_images();   // maps of an earlier call that did not complete are never published
    error_plane = alloc_plane(width, height, double_size);
    factor_map = alloc_plane(width, height, double_size);

    // Factor 1 writes R - C into E, weights it with the low-pass filter and leaves the
    // low-pass weighted error in E (its squares in M).
    factors[0] = weighted_error_factor(reference, coded, error_plane, factor_map, width, height);
    report_factor(1, factors[0], width, height);

    // Factor 2 overwrites E with the luminance error and leaves the band-pass weighted luminance
    // error in E (M: its squares where visible). From here on E is only read: factors 3, 4 and
    // 5 measure this error, so the order of these calls is part of the score's definition.
    factors[1] = luminance_error_factor(reference, coded, error_plane, factor_map, width, height);
    report_factor(2, factors[1], width, height);

    // Factor 3: jumps of E across the block grid.
    clear_plane(factor_map, width, height);
    factors[2] = blocking_factor(error_plane, factor_map, width, height, block_size);
    report_factor(3, factors[2], width, height);

    // Factor 4: local covariances of E with itself.
    clear_plane(factor_map, width, height);
    factors[3] = correlation_factor(error_plane, factor_map, width, height);
    report_factor(4, factors[3], width, height);

    // Factor 5: |E| near the edges of the reference, weighted by the reference's contrast.
    edge_map = edge_magnitude_map(reference, width, height);
    clear_plane(factor_map, width, height);
    factors[4] = edge_error_factor(reference, error_plane, edge_map, factor_map, width, height);
    report_factor(5, factors[4], width, height);
    publish_staged_images();   // the five maps take their names together, once all are complete

    return factors;
}
