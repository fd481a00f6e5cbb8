// A factor map as a colour PNG, with the factor and its value range in the file's text chunks
// (keywords "Factor", "Minimum", "Maximum"). The caller writes the bytes through the output
// module (files/output_file.h), so that a failed write leaves no partial file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeatmapRange {
    int factor;      // 1 to 5
    double minimum;  // the map value shown by the darkest colour
    double maximum;  // the map value shown by the brightest colour
};

// Encodes the 8-bit map (0 = minimum, 255 = maximum) of width x height as the PNG file's bytes
// in `png`; empty on success, else the message naming `path`, the file's name.
std::string encode_heatmap(const std::string& path, const std::uint8_t* map, int width, int height,
                           const HeatmapRange& range, std::vector<std::uint8_t>& png);
