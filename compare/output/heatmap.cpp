#include "heatmap.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "colour_map.h"
#include "messages.h"
#include "png_fault.h"

namespace {

constexpr int rgb_channels = 3;
constexpr int eight_bits = 8;

struct PngSink {
    std::vector<std::uint8_t>* bytes;
    PngFault fault;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Encodes the colour rows into sink.bytes; false after a libpng fault.
bool encode(PngSink& sink, std::vector<png_bytep>& rows, int width, int height, png_text* texts, int text_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink.fault, png_fault_error, png_fault_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(sink.fault.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), eight_bits,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_text(png, info, texts, text_count);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string encode_heatmap(const std::string& path, const std::uint8_t* map, int width, int height,
                           const HeatmapRange& range, std::vector<std::uint8_t>& png) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * rgb_channels;
    std::vector<std::uint8_t> colours(row_bytes * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        const Rgb colour = map_colour(map[i]);
        std::memcpy(&colours[i * rgb_channels], colour.data(), rgb_channels);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) rows[static_cast<std::size_t>(r)] = colours.data() + static_cast<std::size_t>(r) * row_bytes;

    std::string factor = "factor" + std::to_string(range.factor);
    std::string minimum = format_message("%.17g", range.minimum);
    std::string maximum = format_message("%.17g", range.maximum);
    std::string software = program_name;
    std::string description =
        "zomi " + factor + " map; colour from the darkest (Minimum) to the brightest (Maximum) value";
    char factor_key[] = "Factor", minimum_key[] = "Minimum", maximum_key[] = "Maximum", software_key[] = "Software",
         description_key[] = "Description";
    png_text texts[5] = {};
    char* keys[5] = {factor_key, minimum_key, maximum_key, software_key, description_key};
    std::string* values[5] = {&factor, &minimum, &maximum, &software, &description};
    for (int t = 0; t < 5; ++t) {
        texts[t].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[t].key = keys[t];
        texts[t].text = values[t]->data();
        texts[t].text_length = values[t]->size();
    }

    png.clear();
    PngSink sink;
    sink.bytes = &png;
    if (!encode(sink, rows, width, height, texts, 5)) return format_message(compare_msg::map_write, path.c_str(), sink.fault.text);
    return {};
}
