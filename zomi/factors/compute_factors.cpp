// The factor stage of a run: the five factors in their fixed order, chained through one error
// plane, each handed on as soon as it is known.
#include "factors/compute_factors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/engine.h"
#include "factors/distortion_factors.h"
#include "factors/edge_map.h"
#include "factors/factor_rows.h"

namespace {

constexpr int factor_count = 5;

// Sets every element of a double Plane to 0, rows spread over the engine's workers.
void clear_plane(Engine& engine, Plane plane, int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(double);
    for_row_bands(engine, height, [&](int first, int last) {
        for (int r = first; r < last; ++r) std::memset(plane[r], 0, row_bytes);
    });
}

// Sets every byte of a 1-byte Plane to 0, rows spread over the engine's workers.
void clear_byte_plane(Engine& engine, Plane plane, int width, int height) {
    for_row_bands(engine, height, [&](int first, int last) {
        for (int r = first; r < last; ++r) std::memset(plane[r], 0, static_cast<std::size_t>(width));
    });
}

// What factors 1, 2 and 5 need of the reference: held by the engine, or made for this call.
struct ReferenceParts {
    Plane pixels;
    Plane edges;
    double energy;
    double luminance_energy;
};

}  // namespace

void compute_reference_work(Engine& engine, ReferenceWork& reference) {
    reference.edges = alloc_plane(engine.store(), reference.width, reference.height, edge_map_element_size);
    fill_edge_map(engine, reference.pixels, reference.edges, reference.width, reference.height);
    const ReferenceEnergies energies = reference_energies(reference.pixels, reference.width, reference.height);
    reference.energy = energies.pixels;
    reference.luminance_energy = energies.luminances;
    engine.check_stop();
}

std::array<double, 5> compute_factors(Engine& engine, Plane reference, Plane coded, const ScoreRequest& request,
                                      FactorObserver* observer) {
    const int width = request.width;
    const int height = request.height;
    std::array<double, factor_count> factors{};
    engine.check_stop();
    // Below this many pixels a stage takes less than waking the workers does.
    constexpr long smallest_spread_pixels = 1L << 13;
    engine.pool().spread(static_cast<long>(width) * height >= smallest_spread_pixels);
    SizeWork& work = engine.size_work(width, height);
    // The maps take the imaginary plane for the length of this call.
    struct MapForTheCall {
        SizeWork& work;
        ~MapForTheCall() { work.map = nullptr; }
    } map_for_the_call{work};
    work.map = request.maps ? work.imaginary : nullptr;
    const Plane map = work.map;

    ReferenceParts parts{};
    if (reference == nullptr) {
        const ReferenceWork& held = *engine.reference();
        if (held.width != width || held.height != height) throw std::invalid_argument("size of the held reference");
        parts = {held.pixels, held.edges, held.energy, held.luminance_energy};
    } else {
        const ReferenceEnergies energies = reference_energies(reference, width, height);
        parts = {reference, nullptr, energies.pixels, energies.luminances};
    }
    auto report = [&](int number, Plane number_map) {
        if (observer != nullptr) observer->factor(number, factors[number - 1], number_map);
        engine.check_stop();
    };

    // Factor 1 writes R - C into E, weights it with the low-pass filter and leaves the
    // low-pass weighted error in E (its squares in M).
    factors[0] = weighted_error_factor(engine, work, parts.pixels, coded, parts.energy);
    if (!engine.keeps()) engine.release_plane(work.lowpass);
    report(1, map);

    // Factor 2 overwrites E with the luminance error and leaves the band-pass weighted luminance
    // error in E (M: its squares where visible). From here on E is only read: factors 3, 4 and
    // 5 measure this error, so the order of these calls is part of the score's definition.
    factors[1] = luminance_error_factor(engine, work, parts.pixels, coded, parts.luminance_energy);
    if (!engine.keeps()) engine.release_plane(work.bandpass);
    report(2, map);

    // Factor 3: jumps of E across the block grid; without maps it stores nothing.
    if (map != nullptr) clear_plane(engine, map, width, height);
    factors[2] = blocking_factor(work.error, map, width, height, request.block_size);
    report(3, map);

    // Factor 4 adds onto a plane of zeros: the transforms' imaginary plane, which no one needs
    // until the next call (it is the map when maps are asked for). Factor 5 marks the positions
    // it weighs in the map, or without maps in a plane of bytes.
    Plane target = work.imaginary;

    // Factor 5 needs the edges of the reference. An edge map made here can take the block the
    // band-pass table left, so the blocks kept in the store are given back only after it.
    auto make_edges = [&]() {
        if (parts.edges == nullptr) {
            if (work.edges == nullptr) work.edges = alloc_plane(engine.store(), width, height, edge_map_element_size);
            fill_edge_map(engine, parts.pixels, work.edges, width, height);
            parts.edges = work.edges;
        }
        if (!engine.keeps()) engine.store().release_kept_blocks();
    };
    // Factor 5 without maps marks on a plane of bytes at 0: made (from the block of a plane
    // released before, when there is one), or the one the engine keeps, cleared.
    auto zeroed_marks = [&]() {
        if (work.marks == nullptr) {
            work.marks = alloc_plane(engine.store(), width, height, 1);
        } else {
            clear_byte_plane(engine, work.marks, width, height);
        }
    };
    const bool beside = engine.threads() > 1 && engine.pool().spreads();
    if (!beside) {
        // Factor 4: local covariances of E with itself.
        clear_plane(engine, target, width, height);
        factors[3] = correlation_factor(engine, work.error, target, width, height);
        report(4, map);

        // Factor 5: |E| near the edges of the reference, weighted by the reference's contrast.
        // The edge map is made once factor 4's map is reported, and E and the edge map are
        // given back before factor 5's map is, so that what an observer takes to report a map
        // (the program's map picture) is never held together with E, the imaginary plane and
        // the edge map.
        make_edges();
        if (map != nullptr) {
            clear_plane(engine, map, width, height);
            factors[4] = edge_error_factor(engine, parts.pixels, work.error, parts.edges, map, width, height);
        } else {
            if (!engine.keeps()) engine.release_plane(work.imaginary);   // the marks take its block
            zeroed_marks();
            factors[4] = edge_error_factor_unmapped(engine, parts.pixels, work.error, parts.edges, work.marks, width,
                                                    height);
        }
        if (!engine.keeps()) {
            engine.release_plane(work.error);   // their blocks, kept in the store, serve the report
            engine.release_plane(work.edges);
        }
        report(5, map);
    } else {
        // Both read E alone, so factor 5's walk, which must run in its visit order on one
        // thread, runs on the calling thread while the others do factor 4's rows, each factor
        // on a plane of its own; the results and their order are those of the sequence above.
        make_edges();
        clear_plane(engine, target, width, height);
        if (map != nullptr) {
            if (work.second == nullptr) work.second = alloc_plane(engine.store(), width, height, 8);
            clear_plane(engine, work.second, width, height);
        } else {
            zeroed_marks();
        }
        static const CorrelationPath widest = widest_correlation_path();
        const long bands = (height + band_rows - 1) / band_rows;
        engine.pool().for_each_beside(
            bands,
            [&](long band, int) {
                const int first = static_cast<int>(band) * band_rows;
                correlate_rows_along(widest, work.error, target, width, height, first, std::min(height, first + band_rows));
            },
            [&] {
                factors[4] = map != nullptr ? edge_error_factor(engine, parts.pixels, work.error, parts.edges,
                                                                work.second, width, height)
                                            : edge_error_factor_unmapped(engine, parts.pixels, work.error,
                                                                         parts.edges, work.marks, width, height);
            });
        engine.check_stop();
        factors[3] = correlation_mean(target, width, height);
        report(4, map);
        report(5, map != nullptr ? work.second : nullptr);
    }
    if (!engine.keeps()) engine.release_size_work();
    return factors;
}
