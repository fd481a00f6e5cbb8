// The optional outputs of a call: each factor map, as doubles and as the stretched 8-bit
// picture, copied into the caller's buffers as the engine finishes it, with its range.
#pragma once

#include <cstdint>

#include "factors/compute_factors.h"
#include "zomi.h"

// The caller's map buffers of one call (each null or width * height elements).
struct MapBuffers {
    double* factor_maps[ZOMI_FACTOR_COUNT];
    std::uint8_t* map_pictures[ZOMI_FACTOR_COUNT];
};

class MapOutputs final : public FactorObserver {
public:
    MapOutputs(const MapBuffers& buffers, int width, int height);

    // Whether any output was asked for: the engine then makes the maps.
    bool any() const;

    void factor(int number, double value, Plane map) override;

    // Range of factor k's map (index 0 for factor 1), NaN where no output of that map was asked for.
    double minimum(int index) const { return minimum_[index]; }
    double maximum(int index) const { return maximum_[index]; }

private:
    MapBuffers buffers_;
    int width_;
    int height_;
    double minimum_[ZOMI_FACTOR_COUNT];
    double maximum_[ZOMI_FACTOR_COUNT];
};
