// The map outputs of a call: copies and stretched pictures of the engine's maps, with their ranges.
#include "map_outputs.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "factors/map_range.h"

MapOutputs::MapOutputs(const MapBuffers& buffers, int width, int height)
    : buffers_(buffers), width_(width), height_(height) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        minimum_[k] = std::numeric_limits<double>::quiet_NaN();
        maximum_[k] = std::numeric_limits<double>::quiet_NaN();
    }
}

bool MapOutputs::any() const {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        if (buffers_.factor_maps[k] != nullptr || buffers_.map_pictures[k] != nullptr) return true;
    }
    return false;
}

void MapOutputs::factor(int number, double, Plane map) {
    const int index = number - 1;
    double* doubles = buffers_.factor_maps[index];
    std::uint8_t* bytes = buffers_.map_pictures[index];
    if (map == nullptr || (doubles == nullptr && bytes == nullptr)) return;

    const MapRange range = factor_map_range(map, width_, height_);
    minimum_[index] = range.minimum;
    maximum_[index] = range.maximum;

    const std::size_t row_length = static_cast<std::size_t>(width_);
    for (int r = 0; r < height_; ++r) {
        if (doubles != nullptr) std::memcpy(doubles + r * row_length, double_row(map, r), row_length * sizeof(double));
        // The same stretch as the map files of the command, from the same range.
        if (bytes != nullptr) stretch_factor_row(double_row(map, r), bytes + r * row_length, width_, range);
    }
}
