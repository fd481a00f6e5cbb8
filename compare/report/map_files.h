// The picture files of one scored frame: the five heatmaps (--heatmap) and the composite
// (--composite), named from their prefix, the pair's number and the frame's.
#pragma once

#include <string>

#include "frame_maps.h"
#include "options.h"

// Where one frame's files go.
struct MapFileNames {
    std::size_t pair_index = 0;  // from 0
    std::size_t pair_count = 1;
    bool sequence = false;
    std::size_t frame = 0;       // from 0
};

// The name of a heatmap (factor 1 to 5) or, with factor 0, of the composite: PREFIX, then
// ".pairN" when there are several pairs and ".frameN" for video (both counted from 1), then
// ".factorK.png" or ".png".
std::string map_file_path(const std::string& prefix, const MapFileNames& names, int factor);

// Writes the files `options` asks for; empty on success, else the message naming the file.
std::string write_map_files(const Options& options, const MapFileNames& names, const std::uint8_t* reference,
                            const std::uint8_t* coded, const FrameMaps& maps);

// The composite of a frame as PNG bytes with its scales in the text chunks ("ScaleK" holds
// factor K's printed bar values); false with the fault in `fault`.
bool composite_png(const CompositeInput& input, std::vector<std::uint8_t>& bytes, std::string& fault);
