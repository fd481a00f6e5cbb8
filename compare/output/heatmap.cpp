// Factor maps written as colour PNG files.
#include "heatmap.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "output/save_output.h"
#include "report/canvas.h"

namespace {

// Turns a map's levels into colours, hands them to encode_png() with text chunks that describe the
// factor and its scale, and puts the encoded bytes on disk. write_heatmap() runs these steps in
// order and returns the message of the first that fails. Its last step, save_output(), leads back
// to write_heatmap_bytes() here, so all that goes through save_output() replaces files the same
// way.
constexpr int rgb_channels = 3;

}  // namespace

// Seventeen significant digits let each number read back as the same double: 0.1 is stored as
// 0.10000000000000001.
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

std::string write_heatmap(const std::string& path, const std::uint8_t* levels, const std::uint8_t* reference, int width,
                          int height, const HeatmapRange& range, ScaleMode mode, const MapScale& scale) {
    // Both sides are widened before the product: 50000 x 50000 does not fit a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> colours(count * rgb_channels);
    for (std::size_t i = 0; i < count; ++i) {
        const Rgb colour = level_colour(levels[i], reference != nullptr, reference != nullptr ? reference[i] : 0);
        // Pixel i fills bytes 3i to 3i + 2, so pixel 2 goes to bytes 6 to 8.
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
    return save_output(path, encoded);
}

std::string write_heatmap_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return format_message(compare_msg::map_write, path.c_str(), std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() may change errno, so the value a short write left is kept first.
    const int saved_errno = errno;
    // Buffered bytes may be written out only here, so a full disk can show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    // The order matters: rename() runs only after a full write and a good close, and until then
    // `path` keeps its old contents.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = !written ? saved_errno : errno;
        unlink(temporary.c_str());
        return format_message(compare_msg::map_write, path.c_str(), std::strerror(error));
    }
    return {};
}
