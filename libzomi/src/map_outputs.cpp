#include "map_outputs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "program/report_factor_map.h"

MapOutputs::MapOutputs(const zomi_options& options, int width, int height)
    : options_(options), width_(width), height_(height) {
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        minimum_[k] = std::numeric_limits<double>::quiet_NaN();
        maximum_[k] = std::numeric_limits<double>::quiet_NaN();
    }
}

void MapOutputs::observe(int number, Plane map, int, int, void* context) {
    // The maps have the size of the call's pictures, which the outputs were made for.
    static_cast<MapOutputs*>(context)->take(number - 1, map);
}

void MapOutputs::take(int index, Plane map) {
    double* doubles = options_.factor_maps[index];
    std::uint8_t* bytes = options_.map_pictures[index];
    if (doubles == nullptr && bytes == nullptr) return;

    const MapRange range = factor_map_range(map, width_, height_);
    minimum_[index] = range.minimum;
    maximum_[index] = range.maximum;

    const std::size_t row_length = static_cast<std::size_t>(width_);
    if (doubles != nullptr) {
        for (int r = 0; r < height_; ++r) {
            std::memcpy(doubles + r * row_length, double_row(map, r), row_length * sizeof(double));
        }
    }
    if (bytes != nullptr) {
        // The same stretch as the map files of the command, from the same range.
        Plane picture = stretch_factor_map(map, width_, height_, range);
        const PlaneRelease release_picture(picture);
        for (int r = 0; r < height_; ++r) std::memcpy(bytes + r * row_length, byte_row(picture, r), row_length);
    }
}
