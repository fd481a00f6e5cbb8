// A factor map as a colour PNG, with the factor, its value range and the scale it is drawn on in
// the file's text chunks (keywords "Factor", "Minimum", "Maximum", "Scale", "ScaleLow",
// "ScaleHigh", "ScalePower", "ScaleLabels"). Files are written under a temporary name and renamed,
// so that a failed write leaves no partial file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/png_encode.h"
#include "report/map_scale.h"

struct HeatmapRange {
    int factor;      // 1 to 5
    double minimum;  // the smallest element of the map
    double maximum;  // the largest element of the map
};

// The text chunks that name a map's factor, range and scale.
std::vector<PngText> heatmap_texts(const HeatmapRange& range, ScaleMode mode, const MapScale& scale);

// Writes the map's levels (0 darkest to 255 brightest along `scale`) of width x height; with
// `reference` not null, blended over that grey picture. Empty on success, else the message
// naming the file.
std::string write_heatmap(const std::string& path, const std::uint8_t* levels, const std::uint8_t* reference, int width,
                          int height, const HeatmapRange& range, ScaleMode mode, const MapScale& scale);

// Writes `bytes` as the file at `path` (under a temporary name, then renamed); empty on success,
// else the message naming the file.
std::string write_heatmap_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
