// Encoding the report's pictures.
#include "report_pictures.h"

#include "html_text.h"
#include "output/colour_map.h"
#include "output/png_encode.h"

// Averages each factor by factor box; `factor` must be at least 1. Sizes round up, so a width of
// 10 with factor 4 gives 3 columns, the last averaging only 2 source columns.
GreyPlane shrink_plane(const std::uint8_t* plane, int width, int height, int factor) {
    GreyPlane out;
    out.width = (width + factor - 1) / factor;
    out.height = (height + factor - 1) / factor;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c) {
            // n counts the pixels really inside the picture, so cut-off edge boxes are not
            // darkened; rounding up the size leaves no box empty, hence n is at least 1.
            unsigned sum = 0, n = 0;
            for (int i = r * factor; i < (r + 1) * factor && i < height; ++i)
                for (int j = c * factor; j < (c + 1) * factor && j < width; ++j) {
                    sum += plane[static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(j)];
                    ++n;
                }
            // Adding half of n rounds to nearest: sum 7 over 2 pixels gives (7 + 1) / 2 = 4.
            out.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>((sum + n / 2) / n);
        }
    return out;
}

int shrink_factor(int width, int height, int largest) {
    const int side = width > height ? width : height;
    // Division rounded up: side 1920 with largest 800 gives 2719 / 800 = 3, a 640-pixel side.
    return side > largest ? (side + largest - 1) / largest : 1;
}

namespace {

std::string png_uri(PngPicture& picture) {
    std::vector<std::uint8_t> bytes;
    std::string fault;
    if (!encode_png(picture, bytes, fault)) return {};  // only an allocation failure inside libpng: the picture is left out
    return data_uri("image/png", bytes);
}

}  // namespace

std::string grey_png_uri(const GreyPlane& plane) {
    PngPicture picture;
    picture.pixels = plane.pixels.data();
    picture.width = plane.width;
    picture.height = plane.height;
    picture.kind = PngKind::grey;
    return png_uri(picture);
}

std::string map_png_uri(const GreyPlane& levels, bool see_through) {
    PngPicture picture;
    picture.pixels = levels.pixels.data();
    picture.width = levels.width;
    picture.height = levels.height;
    picture.kind = PngKind::palette;
    // Pixels are palette indices, so entry v must hold the colour of level v; the order matters.
    for (int v = 0; v < 256; ++v) {
        const Rgb colour = map_colour(static_cast<std::uint8_t>(v));
        picture.palette.insert(picture.palette.end(), colour.begin(), colour.end());
        // Level 0 becomes fully transparent and 255 opaque.
        if (see_through) picture.alpha.push_back(static_cast<std::uint8_t>(v));
    }
    return png_uri(picture);
}
