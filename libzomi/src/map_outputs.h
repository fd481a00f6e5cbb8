// The optional outputs of a call: each factor map, as doubles and as the stretched 8-bit
// picture, copied into the caller's buffers as the pipeline finishes it, with its range.
#pragma once

#include "planes/plane.h"
#include "zomi.h"

class MapOutputs {
public:
    MapOutputs(const zomi_options& options, int width, int height);

    // The observer that compute_factors() calls with each map; `context` is a MapOutputs.
    static void observe(int number, Plane map, int width, int height, void* context);

    // Range of factor k's map (index 0 for factor 1), NaN where no output of that map was asked for.
    double minimum(int index) const { return minimum_[index]; }
    double maximum(int index) const { return maximum_[index]; }

private:
    void take(int index, Plane map);

    const zomi_options& options_;
    int width_;
    int height_;
    double minimum_[ZOMI_FACTOR_COUNT];
    double maximum_[ZOMI_FACTOR_COUNT];
};
