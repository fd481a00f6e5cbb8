// The format of an input from its first bytes, and the decoder for it; raw bytes with --size, or
// whatever the bytes with --raw.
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

namespace {

std::string decode_any(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    const long long size = static_cast<long long>(bytes.size());
    if (size == 0) return format_message(compare_msg::empty_file, name.c_str());
    const Format format = detect_format(bytes);
    if (settings.raw_width > 0) {
        if (!settings.raw && format != Format::none)
            return format_message(compare_msg::starts_like, name.c_str(), format_name(format));
        if (std::string error = check_declared_size(name, settings.raw_width, settings.raw_height, settings.limits);
            !error.empty())
            return error;
        return decode_raw(bytes, name, settings.raw_width, settings.raw_height, out);
    }
    switch (format) {
        case Format::png: return decode_png(bytes, name, settings, out);
        case Format::jpeg: return decode_jpeg(bytes, name, settings, out);
        case Format::pgm:
        case Format::ppm: return decode_netpbm(bytes, name, settings, out);
        case Format::y4m: return decode_y4m(bytes, name, settings, out);
        case Format::webp: return decode_webp(bytes, name, settings, out);
        case Format::avif: return decode_avif(bytes, name, settings, out);
        case Format::jxl: return decode_jxl(bytes, name, settings, out);
        case Format::tiff: return decode_tiff(bytes, name, settings, out);
        case Format::plain_netpbm: return format_message(compare_msg::netpbm_plain, name.c_str());
        case Format::pam:
        case Format::gif:
        case Format::bmp:
        case Format::heif:
        case Format::mp4:
        case Format::matroska:
        case Format::avi:
        case Format::jpeg2000:
            return format_message(compare_msg::unsupported_format, name.c_str(), format_name(format),
                                  format_conversion(format));
        case Format::none: break;
    }
    const long long side = square_side(size);
    if (side > 0 && side <= settings.limits.max_side)
        return format_message(compare_msg::raw_square, name.c_str(), size, static_cast<int>(side), static_cast<int>(side),
                              static_cast<int>(side), static_cast<int>(side));
    return format_message(compare_msg::raw_no_header, name.c_str(), size);
}

}  // namespace

std::string decode_input(Bytes bytes, const std::string& name, const ReadSettings& settings, Decoded& out) {
    // The declared size is within the budget, but the memory may still not be there: then the
    // picture is refused like any other, with the documented message.
    try {
        return decode_any(bytes, name, settings, out);
    } catch (const std::bad_alloc&) {
        out = Decoded{};
        return format_message(compare_msg::out_of_memory, name.c_str());
    }
}
