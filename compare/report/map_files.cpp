// Writing a frame's heatmaps and composite picture.
#include "map_files.h"

#include "messages.h"
#include "output/heatmap.h"
#include "output/save_output.h"

// With prefix "out", the second of three pairs, the first video frame and factor 2, the name is
// "out.pair2.frame1.factor2.png". Leaving out a part that varies would make files overwrite each
// other.
std::string map_file_path(const std::string& prefix, const MapFileNames& names, int factor) {
    std::string path = prefix;
    if (names.pair_count > 1) path += ".pair" + std::to_string(names.pair_index + 1);
    if (names.sequence) path += ".frame" + std::to_string(names.frame + 1);
    return path + (factor > 0 ? ".factor" + std::to_string(factor) : std::string()) + ".png";
}

bool composite_png(const CompositeInput& input, std::vector<std::uint8_t>& bytes, std::string& fault) {
    const Canvas canvas = render_composite(input);
    const std::array<MapScale, ZOMI_FACTOR_COUNT> scales = composite_scales(input);
    PngPicture picture;
    // The picture only points to the canvas's pixels, so canvas has to live until encode_png
    // returns.
    picture.pixels = canvas.rgb.data();
    picture.width = canvas.width;
    picture.height = canvas.height;
    picture.kind = PngKind::rgb;
    picture.texts.push_back({"Scale", input.mode == ScaleMode::fixed ? "fixed" : "stretch"});
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        std::string labels;
        // The labels of one scale are joined by single spaces, from the low end to the high end.
        for (const std::string& label : scale_labels(scales[k])) labels += (labels.empty() ? "" : " ") + label;
        picture.texts.push_back({"Scale" + std::to_string(k + 1), labels});
    }
    picture.texts.push_back({"Score", format_message("%.17g", input.score)});
    picture.texts.push_back({"Software", program_name});
    return encode_png(picture, bytes, fault);
}

// Heatmaps come first, then the composite. The first failure ends the call, and files written
// before it stay in place.
std::string write_map_files(const Options& options, const MapFileNames& names, const std::uint8_t* reference,
                            const std::uint8_t* coded, const FrameMaps& maps) {
    const std::size_t count = static_cast<std::size_t>(maps.width) * static_cast<std::size_t>(maps.height);
    // A null under asks for the map alone, without the reference beneath it.
    const std::uint8_t* under = options.overlay ? reference : nullptr;
    for (int k = 0; k < ZOMI_FACTOR_COUNT && options.heatmaps; ++k) {
        const std::string path = map_file_path(options.heatmap_prefix, names, k + 1);
        // The range holds the map's own extremes in both modes, even where the fixed scale sets
        // the colours.
        const HeatmapRange range{k + 1, maps.result.map_minimum[k], maps.result.map_maximum[k]};
        std::string error;
        if (options.map_scale == ScaleMode::stretch) {
            // The bytes zomi -f writes, so that the stretched files match zomi's maps.
            error = write_heatmap(path, maps.stretched[k].data(), under, maps.width, maps.height, range, options.map_scale,
                                  stretch_scale(range.minimum, range.maximum));
        } else {
            const MapScale scale = fixed_scale(k + 1);
            // The fixed scale needs levels made from the map's values; the stretched levels in
            // maps already depend on this frame's extremes.
            const std::vector<std::uint8_t> levels = map_levels(maps.maps[k].data(), count, scale);
            error = write_heatmap(path, levels.data(), under, maps.width, maps.height, range, options.map_scale, scale);
        }
        if (!error.empty()) return error;
    }
    if (!options.composites) return {};
    CompositeInput input = composite_input(reference, coded, maps, options.map_scale, options.overlay);
    // Only video frames get a caption, with the same number from 1 as in the file name.
    if (names.sequence) input.caption = "FRAME " + std::to_string(names.frame + 1);
    const std::string path = map_file_path(options.composite_prefix, names, 0);
    std::vector<std::uint8_t> bytes;
    std::string fault;
    // Encoding is finished before save_output is called, so an encoding fault writes no composite
    // file.
    if (!composite_png(input, bytes, fault)) return format_message(compare_msg::map_write, path.c_str(), fault.c_str());
    return save_output(path, bytes);
}
