#include "signature.h"

#include <cstring>

namespace {

bool starts_with(Bytes bytes, const char* signature, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "P" and a digit in `digits`, then white space: a Netpbm magic number. The white space keeps raw
// pixels that happen to begin with the two bytes from being taken for a header.
bool netpbm_magic(Bytes bytes, const char* digits) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] != 0 && std::strchr(digits, bytes[1]) != nullptr &&
           is_space(bytes[2]);
}

}  // namespace

Format detect_format(Bytes bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n", 8)) return Format::png;
    if (starts_with(bytes, "\xFF\xD8\xFF", 3)) return Format::jpeg;
    if (starts_with(bytes, "YUV4MPEG2 ", 10)) return Format::y4m;
    if (netpbm_magic(bytes, "5")) return Format::pgm;
    if (netpbm_magic(bytes, "6")) return Format::ppm;
    if (netpbm_magic(bytes, "1234")) return Format::plain_netpbm;
    if (netpbm_magic(bytes, "7")) return Format::pam;
    if (starts_with(bytes, "GIF87a", 6) || starts_with(bytes, "GIF89a", 6)) return Format::gif;
    if (starts_with(bytes, "II*\0", 4) || starts_with(bytes, "MM\0*", 4)) return Format::tiff;
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF", 4) && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return Format::webp;
    return Format::none;
}

const char* format_name(Format format) {
    switch (format) {
        case Format::png: return "PNG";
        case Format::jpeg: return "JPEG";
        case Format::pgm: return "PGM";
        case Format::ppm: return "PPM";
        case Format::plain_netpbm: return "plain Netpbm";
        case Format::pam: return "PAM";
        case Format::y4m: return "Y4M";
        case Format::gif: return "GIF";
        case Format::tiff: return "TIFF";
        case Format::webp: return "WebP";
        case Format::none: break;
    }
    return "raw";
}
