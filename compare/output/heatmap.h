// A factor map as a colour PNG, with the factor and its value range in the file's text chunks
// (keywords "Factor", "Minimum", "Maximum"). The file is written under a temporary name and
// renamed, so that a failed write leaves no partial file.
#pragma once

#include <cstdint>
#include <string>

struct HeatmapRange {
    int factor;      // 1 to 5
    double minimum;  // the map value shown by the darkest colour
    double maximum;  // the map value shown by the brightest colour
};

// Writes the 8-bit map (0 = minimum, 255 = maximum) of width x height; empty on success, else
// the message naming the file.
std::string write_heatmap(const std::string& path, const std::uint8_t* map, int width, int height,
                          const HeatmapRange& range);
