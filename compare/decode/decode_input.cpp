#include "decoders.h"
#include "messages.h"
#include "signature.h"

namespace {

// The side of a square picture of `size` bytes, or 0 when the size is not a square.
long long square_side(long long size) {
    long long side = 1;
    while ((side + 1) * (side + 1) <= size) ++side;
    return side * side == size ? side : 0;
}

}  // namespace

std::string decode_input(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    const Format format = detect_format(bytes);
    const long long size = static_cast<long long>(bytes.size());
    if (size == 0) return format_message(compare_msg::empty_file, name.c_str());
    if (settings.raw_width > 0) {
        if (format != Format::none) return format_message(compare_msg::starts_like, name.c_str(), format_name(format));
        return decode_raw(bytes, name, settings.raw_width, settings.raw_height, out);
    }
    switch (format) {
        case Format::png: return decode_png(bytes, name, settings.limits, out);
        case Format::jpeg: return decode_jpeg(bytes, name, settings.limits, out);
        case Format::pgm:
        case Format::ppm: return decode_netpbm(bytes, name, settings.limits, out);
        case Format::y4m: return decode_y4m(bytes, name, settings.limits, out);
        case Format::plain_netpbm: return format_message(compare_msg::netpbm_plain, name.c_str());
        case Format::pam:
        case Format::gif:
        case Format::tiff:
        case Format::webp: return format_message(compare_msg::unsupported_format, name.c_str(), format_name(format));
        case Format::none: break;
    }
    const long long side = square_side(size);
    if (side > 0 && side <= settings.limits.max_side)
        return format_message(compare_msg::raw_square, name.c_str(), size, static_cast<int>(side), static_cast<int>(side),
                              static_cast<int>(side), static_cast<int>(side));
    return format_message(compare_msg::raw_no_header, name.c_str(), size);
}
