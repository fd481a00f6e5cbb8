// Factor maps written as colour PNG files.
#include "heatmap.h"

#include <cstring>

#include "messages.h"
#include "output/save_output.h"
#include "report/canvas.h"

namespace {

constexpr int rgb_channels = 3;

}  // namespace

std::vector<PngText> heatmap_texts(const HeatmapRange& range, ScaleMode mode, const MapScale& scale) {
    const std::string factor = "factor" + std::to_string(range.factor);
    std::string labels;
    for (const std::string& label : scale_labels(scale)) labels += (labels.empty() ? "" : " ") + label;
    return {
        {"Factor", factor},
        {"Minimum", format_message("%.17g", range.minimum)},
        {"Maximum", format_message("%.17g", range.maximum)},
        {"Scale", mode == ScaleMode::fixed ? "fixed" : "stretch"},
        {"ScaleLow", format_message("%.17g", scale.low)},
        {"ScaleHigh", format_message("%.17g", scale.high)},
        {"ScalePower", format_message("%.17g", scale.power)},
        {"ScaleLabels", labels},
        {"Software", program_name},
        {"Description", "zomi " + factor + " map; colour from the darkest (ScaleLow) to the brightest (ScaleHigh) value"},
    };
}

std::string write_heatmap(files::OutputSet& set, const std::string& path, const std::uint8_t* levels,
                          const std::uint8_t* reference, int width, int height, const HeatmapRange& range, ScaleMode mode,
                          const MapScale& scale) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> colours(count * rgb_channels);
    for (std::size_t i = 0; i < count; ++i) {
        const Rgb colour = level_colour(levels[i], reference != nullptr, reference != nullptr ? reference[i] : 0);
        std::memcpy(&colours[i * rgb_channels], colour.data(), rgb_channels);
    }
    PngPicture picture;
    picture.pixels = colours.data();
    picture.width = width;
    picture.height = height;
    picture.kind = PngKind::rgb;
    picture.texts = heatmap_texts(range, mode, scale);
    std::vector<std::uint8_t> encoded;
    std::string fault;
    if (!encode_png(picture, encoded, fault)) return format_message(compare_msg::map_write, path.c_str(), fault.c_str());
    return stage_output(set, path, encoded);
}
