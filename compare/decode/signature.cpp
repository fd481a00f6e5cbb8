// Format signatures: the magic bytes at the start of each format, and for ISO base media files the
// brands of their first box ("ftyp"), which tell AVIF from HEIF from MP4.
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

// An ISO base media file ("ftyp" box first): AVIF when a brand is avif or avis, HEIF when a brand
// is one of HEIF's, MP4 (or QuickTime) otherwise; Format::none when there is no such box.
Format iso_media_format(Bytes bytes) {
    if (bytes.size() < 16 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return Format::none;
    const std::size_t box = (std::size_t{bytes[0]} << 24) | (std::size_t{bytes[1]} << 16) | (std::size_t{bytes[2]} << 8) | bytes[3];
    const std::size_t end = box < bytes.size() ? box : bytes.size();
    bool heif = false;
    // The major brand at 8, the minor version at 12, then the compatible brands.
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const char* brand = reinterpret_cast<const char*>(bytes.data() + at);
        if (std::memcmp(brand, "avif", 4) == 0 || std::memcmp(brand, "avis", 4) == 0) return Format::avif;
        for (const char* heif_brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (std::memcmp(brand, heif_brand, 4) == 0) heif = true;
    }
    return heif ? Format::heif : Format::mp4;
}

struct FormatInfo {
    Format format;
    const char* name;
    const char* conversion;  // for the formats not read
};

constexpr FormatInfo formats[] = {
    {Format::png, "PNG", ""},
    {Format::jpeg, "JPEG", ""},
    {Format::pgm, "PGM", ""},
    {Format::ppm, "PPM", ""},
    {Format::y4m, "Y4M", ""},
    {Format::webp, "WebP", "dwebp IN.webp -o OUT.png"},
    {Format::avif, "AVIF", "avifdec IN.avif OUT.png"},
    {Format::jxl, "JPEG XL", "djxl IN.jxl OUT.png"},
    {Format::tiff, "TIFF", "tiffcp -c none IN.tif OUT.tif, or convert IN.tif OUT.png"},
    {Format::plain_netpbm, "plain Netpbm", "pnmtopnm IN OUT (binary PGM or PPM)"},
    {Format::pam, "PAM", "pamtopnm IN.pam > OUT.ppm"},
    {Format::gif, "GIF", "ffmpeg -i IN.gif -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m (every frame), or convert 'IN.gif[0]' OUT.png"},
    {Format::bmp, "BMP", "convert IN.bmp OUT.png"},
    {Format::heif, "HEIF", "heif-convert IN.heic OUT.png"},
    {Format::mp4, "MP4 or QuickTime", "ffmpeg -i IN.mp4 -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m"},
    {Format::matroska, "Matroska or WebM", "ffmpeg -i IN.mkv -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m"},
    {Format::avi, "AVI", "ffmpeg -i IN.avi -pix_fmt yuv420p -f yuv4mpegpipe OUT.y4m"},
    {Format::jpeg2000, "JPEG 2000", "opj_decompress -i IN.jp2 -o OUT.png"},
    {Format::none, "raw", ""},
};

const FormatInfo& info(Format format) {
    for (const FormatInfo& entry : formats)
        if (entry.format == format) return entry;
    return formats[sizeof formats / sizeof formats[0] - 1];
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
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF", 4) && std::memcmp(bytes.data() + 8, "AVI ", 4) == 0)
        return Format::avi;
    if (starts_with(bytes, "\xFF\x0A", 2) || starts_with(bytes, "\0\0\0\x0CJXL \r\n\x87\n", 12)) return Format::jxl;
    if (starts_with(bytes, "\0\0\0\x0CjP  \r\n\x87\n", 12) || starts_with(bytes, "\xFF\x4F\xFF\x51", 4))
        return Format::jpeg2000;
    if (starts_with(bytes, "\x1A\x45\xDF\xA3", 4)) return Format::matroska;
    // "BM", then the file's size as a little-endian 32-bit number: two bytes alone would take too
    // many raw pictures for a bitmap.
    if (bytes.size() >= 14 && starts_with(bytes, "BM", 2)) {
        const std::size_t declared = std::size_t{bytes[2]} | (std::size_t{bytes[3]} << 8) | (std::size_t{bytes[4]} << 16) |
                                     (std::size_t{bytes[5]} << 24);
        if (declared == bytes.size()) return Format::bmp;
    }
    return iso_media_format(bytes);
}

const char* format_name(Format format) { return info(format).name; }

const char* format_conversion(Format format) { return info(format).conversion; }
