// Helpers of the factors: row bands spread over an engine's workers, and a factor run on planes
// the caller made, for the one-call forms.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "engine/engine.h"

// Rows per band when workers share a plane's rows.
inline constexpr int band_rows = 8;

// Runs body(first, last) over bands of rows [first, last) covering 0 .. height - 1, on the
// engine's workers; then throws if a stop was asked for.
template <class Body>
void for_row_bands(Engine& engine, int height, const Body& body) {
    const long bands = (height + band_rows - 1) / band_rows;
    engine.pool().for_each(bands, [&](long band, int) {
        const int first = static_cast<int>(band) * band_rows;
        body(first, std::min(height, first + band_rows));
    });
    engine.check_stop();
}

// Runs run(engine, work) on a one-thread engine of its own whose size work has the caller's
// `error` and `map` planes (map may be null) and an imaginary plane and tables of its own.
template <class Run>
auto with_caller_planes(Plane error, Plane map, int width, int height, const Run& run) {
    Engine engine(1);
    SizeWork work;
    work.width = width;
    work.height = height;
    work.error = error;
    work.map = map;
    work.imaginary = alloc_plane(engine.store(), width, height, 8);
    struct Release {
        SizeWork& work;
        ~Release() {
            for (Plane plane : {work.imaginary, work.lowpass, work.bandpass}) {
                if (plane != nullptr) free_plane(plane);
            }
        }
    } release{work};
    return run(engine, work);
}
