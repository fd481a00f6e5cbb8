// Binary PGM and PPM. The header is the magic number and three decimal numbers (width, height,
// maximum sample value), separated by white space and comments from "#" to the end of the line;
// exactly one white-space byte ends it, and the raster follows: width x height samples (times
// three for PPM), row 0 first.
#include <cstdint>

#include "decoders.h"
#include "messages.h"
#include "signature.h"

namespace {

constexpr long long eight_bit_maximum = 255;
constexpr long long largest_header_number = 1LL << 40;  // far beyond any size accepted

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips white space and comments, then reads one decimal number; false if none is there.
bool read_number(Bytes bytes, std::size_t& at, long long& value) {
    while (at < bytes.size()) {
        if (is_space(bytes[at])) {
            ++at;
        } else if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
        } else {
            break;
        }
    }
    if (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9') return false;
    value = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
        value = value * 10 + (bytes[at] - '0');
        if (value > largest_header_number) return false;
        ++at;
    }
    return true;
}

}  // namespace

std::string decode_netpbm(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    const Format format = detect_format(bytes);
    if (format != Format::pgm && format != Format::ppm) return format_message(compare_msg::netpbm_header, name.c_str(), "PGM/PPM");
    const bool colour = format == Format::ppm;
    const char* kind = colour ? "PPM" : "PGM";
    std::size_t at = 2;
    long long width = 0, height = 0, maximum = 0;
    if (!read_number(bytes, at, width) || !read_number(bytes, at, height) || !read_number(bytes, at, maximum) ||
        at >= bytes.size() || !is_space(bytes[at]))
        return format_message(compare_msg::netpbm_header, name.c_str(), kind);
    ++at;  // the single white-space byte before the raster
    if (maximum > eight_bit_maximum && maximum < 65536) return format_message(compare_msg::sixteen_bit, name.c_str());
    if (maximum != eight_bit_maximum) return format_message(compare_msg::netpbm_maxval, name.c_str(), maximum);
    if (std::string error = check_declared_size(name, width, height, settings.limits); !error.empty()) return error;

    const long long channels = colour ? 3 : 1;
    const long long raster = width * height * channels;
    const long long available = static_cast<long long>(bytes.size() - at);
    if (available < raster) return format_message(compare_msg::netpbm_short, name.c_str(), available, raster);
    if (available > raster) return format_message(compare_msg::netpbm_trailing, name.c_str(), available - raster);

    if (colour)
        make_colour_frame(out, static_cast<int>(width), static_cast<int>(height), settings.chroma);
    else
        make_single_frame(out, static_cast<int>(width), static_cast<int>(height));
    put_pixels(out, 0, bytes.data() + at, static_cast<int>(channels), out.pixels.size());
    return {};
}
