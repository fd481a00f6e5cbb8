// WebP, AVIF, JPEG XL and TIFF over the colour kinds each carries (grey, RGB, palette, alpha,
// subsampled chroma, lossy and lossless), each decoded by zomi-compare's reader and checked against
// the format's own command-line decoder (dwebp, avifdec, djxl, tiff2rgba): the decoded RGB that
// tool writes, made grey by the rule computed here, must be the plane read to the last byte. For
// lossless codings the tool's RGB must also be the test's own pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decoders.h"
#include "decode/signature.h"
#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int width = 37;  // odd sizes catch row-length and chroma-rounding faults
constexpr int height = 23;

// The grey rule written out here: thousandths of R, G, B, rounded with halves up.
std::string grey_of(const std::string& rgb) {
    std::string grey(rgb.size() / 3, '\0');
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const int sum = 299 * static_cast<std::uint8_t>(rgb[3 * i]) + 587 * static_cast<std::uint8_t>(rgb[3 * i + 1]) +
                        114 * static_cast<std::uint8_t>(rgb[3 * i + 2]);
        grey[i] = static_cast<char>((sum + 500) / 1000);
    }
    return grey;
}

struct FormatCase {
    const char* label;
    const char* source;      // "colour.ppm", "grey.pgm", "alpha.png" or "palette.png", written by the test
    const char* encode;      // makes coded.X from the source (in the test folder)
    const char* coded;       // coded.X
    const char* decode;      // the format's own tool: coded.X to check.png/ppm/pgm
    const char* check;       // the file it writes
    bool lossless;           // the tool's RGB must be the source's own pixels
    bool colour;             // the reader must call it colour
    bool alpha;              // the reader must note the alpha it ignores
};

const FormatCase cases[] = {
    {"WebP lossless RGB", "colour.ppm", "cwebp -quiet -lossless -exact colour.ppm -o coded.webp", "coded.webp",
     "dwebp -quiet coded.webp -ppm -o check.ppm", "check.ppm", true, true, false},
    {"WebP lossy (4:2:0)", "colour.ppm", "cwebp -quiet -q 50 colour.ppm -o coded.webp", "coded.webp",
     "dwebp -quiet coded.webp -ppm -o check.ppm", "check.ppm", false, true, false},
    {"WebP lossless with alpha", "alpha.png", "cwebp -quiet -lossless -exact alpha.png -o coded.webp", "coded.webp",
     "dwebp -quiet coded.webp -ppm -o check.ppm", "check.ppm", true, true, true},
    {"WebP lossless grey", "grey.pgm", "convert grey.pgm grey.png && cwebp -quiet -lossless grey.png -o coded.webp", "coded.webp",
     "dwebp -quiet coded.webp -ppm -o check.ppm", "check.ppm", true, true, false},
    {"AVIF 4:4:4 lossless", "colour.ppm", "convert colour.ppm colour.png && avifenc -j 1 -l colour.png coded.avif >/dev/null", "coded.avif",
     "avifdec -j 1 coded.avif check.png >/dev/null", "check.png", true, true, false},
    {"AVIF 4:2:0 lossy", "colour.ppm", "convert colour.ppm colour.png && avifenc -j 1 -y 420 --min 30 --max 40 colour.png coded.avif >/dev/null",
     "coded.avif", "avifdec -j 1 coded.avif check.png >/dev/null", "check.png", false, true, false},
    {"AVIF 4:0:0 monochrome", "grey.pgm", "convert grey.pgm grey.png && avifenc -j 1 -y 400 --min 10 --max 20 grey.png coded.avif >/dev/null",
     "coded.avif", "avifdec -j 1 coded.avif check.png >/dev/null", "check.png", false, false, false},
    {"AVIF 4:4:4 with alpha", "alpha.png", "avifenc -j 1 -y 444 --min 10 --max 20 alpha.png coded.avif >/dev/null", "coded.avif",
     "avifdec -j 1 coded.avif check.png >/dev/null", "check.png", false, true, true},
    {"JPEG XL lossless RGB", "colour.ppm", "cjxl -q 100 colour.ppm coded.jxl 2>/dev/null", "coded.jxl",
     "djxl coded.jxl check.ppm 2>/dev/null", "check.ppm", true, true, false},
    {"JPEG XL lossy RGB", "colour.ppm", "cjxl -d 2 colour.ppm coded.jxl 2>/dev/null", "coded.jxl",
     "djxl coded.jxl check.ppm 2>/dev/null", "check.ppm", false, true, false},
    {"JPEG XL lossless grey", "grey.pgm", "cjxl -q 100 grey.pgm coded.jxl 2>/dev/null", "coded.jxl",
     "djxl coded.jxl check.pgm 2>/dev/null", "check.pgm", true, false, false},
    {"JPEG XL lossless with alpha", "alpha.png", "cjxl -q 100 alpha.png coded.jxl 2>/dev/null", "coded.jxl",
     "djxl coded.jxl check.png 2>/dev/null", "check.png", true, true, true},
    {"TIFF RGB, no compression", "colour.ppm", "convert colour.ppm -compress none coded.tif", "coded.tif",
     "tiff2rgba coded.tif check.tif", "check.tif", true, true, false},
    {"TIFF RGB, LZW", "colour.ppm", "convert colour.ppm -compress lzw coded.tif", "coded.tif",
     "tiff2rgba coded.tif check.tif", "check.tif", true, true, false},
    {"TIFF grey, deflate", "grey.pgm", "convert grey.pgm -compress zip coded.tif", "coded.tif",
     "tiff2rgba coded.tif check.tif", "check.tif", true, false, false},
    {"TIFF palette", "palette.png", "convert palette.png -type palette -compress none coded.tif", "coded.tif",
     "tiff2rgba coded.tif check.tif", "check.tif", true, true, false},
    // tiff2rgba multiplies colour by unassociated alpha; the stored colour (alpha ignored) is
    // checked through tiffcp's uncompressed copy instead.
    {"TIFF RGBA, LZW", "alpha.png", "convert alpha.png -compress lzw coded.tif", "coded.tif",
     "tiffcp -c none coded.tif check.tif", "check.tif", true, true, true},
    {"TIFF YCbCr JPEG, 4:2:0", "colour.ppm", "convert colour.ppm -compress jpeg -quality 60 -sampling-factor 2x2 coded.tif",
     "coded.tif", "tiff2rgba coded.tif check.tif", "check.tif", false, true, false},
};

class Formats : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        write_file(dir.file("colour.ppm"), ppm_file(rgb, width, height));
        write_file(dir.file("grey.pgm"), pgm_file(grey, width, height));
        make("convert colour.ppm -alpha set -channel A -fx 'i/w' +channel png32:alpha.png");
        make("convert colour.ppm -colors 16 -define png:color-type=3 palette.png");
    }
    void make(const std::string& command) {
        const ProgramResult r = shell("cd " + quote(dir.path()) + " && " + command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    }
    // The RGB of a picture file, by ImageMagick (lossless formats only), alpha dropped.
    std::string rgb_of(const std::string& name) {
        make("convert " + name + " -alpha off -depth 8 rgb:" + name + ".rgb");
        return read_file(dir.file(name + ".rgb"));
    }
    TempDir dir;
    const std::string grey = textured_grey(width, height, 5);
    const std::string rgb = textured_rgb(width, height, 9);
};

TEST_P(Formats, DecodedPlaneIsTheToolsRgbMadeGrey) {
    const FormatCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(make(c.encode));
    ASSERT_NO_FATAL_FAILURE(make(c.decode));
    const std::string tool_rgb = rgb_of(c.check);
    ASSERT_EQ(tool_rgb.size(), static_cast<std::size_t>(3 * width * height)) << c.label;
    if (c.lossless) {
        EXPECT_EQ(tool_rgb, rgb_of(c.source)) << c.label << ": the coding is not lossless";
    }

    const std::string bytes = read_file(dir.file(c.coded));
    const Bytes view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ReadSettings settings;
    settings.chroma = true;
    Decoded decoded;
    const std::string message = decode_input(view, c.coded, settings, decoded);
    // A build configured without the format's library (ZOMI_WEBP=OFF, say) refuses it by design.
    if (message.find("was built without") != std::string::npos) GTEST_SKIP() << message;
    ASSERT_EQ(message, "") << c.label;
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    ASSERT_EQ(decoded.frames.size(), 1u);
    const std::string plane(reinterpret_cast<const char*>(decoded.frames[0]), static_cast<std::size_t>(width) * height);
    EXPECT_EQ(plane, grey_of(tool_rgb)) << c.label;
    EXPECT_EQ(decoded.colour, c.colour) << c.label;
    EXPECT_EQ(decoded.cb.empty(), !c.colour) << c.label;  // --chroma keeps a colour picture's Cb and Cr
    EXPECT_EQ(decoded.notes.size(), c.alpha ? 1u : 0u) << c.label;

    // The file cut short anywhere: refused with one line naming it, never a partial picture (a
    // TIFF cut inside a tag its pixels do not need, such as a trailing resolution, still holds
    // the whole picture).
    for (const std::size_t cut : {std::size_t{16}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        Decoded partial;
        const std::string message = decode_input(Bytes(view.data(), cut), c.coded, settings, partial);
        if (message.empty()) {
            ASSERT_EQ(partial.frames.size(), 1u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(partial.frames[0]), plane.size()), plane)
                << c.label << " cut at " << cut << " decodes to another picture";
            continue;
        }
        EXPECT_EQ(message.rfind(c.coded, 0), 0u) << c.label << " cut at " << cut << ": " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Formats, testing::ValuesIn(cases), [](const testing::TestParamInfo<FormatCase>& info) {
    std::string name;
    for (const char* p = info.param.label; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

// Formats that are recognised but not read: the message names the format and a conversion.
TEST(UnreadFormats, AreNamedWithTheirConversion) {
    struct Unread {
        std::string bytes;
        const char* name;
        const char* conversion_word;
    };
    const std::string padding(64, '\0');
    const Unread unread[] = {
        {"GIF89a" + padding, "GIF", "ffmpeg"},
        {std::string("BM\x46\0\0\0", 6) + padding, "BMP", "convert"},
        {std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + padding, "HEIF", "heif-convert"},
        {std::string("\0\0\0\x18" "ftypisom\0\0\0\0isomiso2", 24) + padding, "MP4 or QuickTime", "yuv4mpegpipe"},
        {std::string("\x1A\x45\xDF\xA3", 4) + padding, "Matroska or WebM", "yuv4mpegpipe"},
        {std::string("RIFF\0\0\0\0AVI LIST", 16) + padding, "AVI", "yuv4mpegpipe"},
        {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + padding, "JPEG 2000", "opj_decompress"},
        {"P7\nWIDTH 1\n" + padding, "PAM", "pamtopnm"},
    };
    for (const Unread& u : unread) {
        const Bytes view(reinterpret_cast<const std::uint8_t*>(u.bytes.data()), u.bytes.size());
        Decoded decoded;
        const std::string message = decode_input(view, "in.file", ReadSettings{}, decoded);
        EXPECT_NE(message.find(std::string("in.file is a ") + u.name + " file, which is not read"), std::string::npos)
            << message;
        EXPECT_NE(message.find(u.conversion_word), std::string::npos) << message;
    }
    // An AVIF's brand is told from HEIF's and MP4's.
    const std::string avif = std::string("\0\0\0\x1c" "ftypavif\0\0\0\0avifmif1miaf", 28);
    EXPECT_EQ(detect_format(Bytes(reinterpret_cast<const std::uint8_t*>(avif.data()), avif.size())), Format::avif);
}

// --raw reads any bytes as raw; without it, --size refuses a file that starts like a format.
TEST(RawOption, TakesBytesThatLookLikeAHeader) {
    std::string pixels(16, '\x10');
    pixels[0] = '\xFF', pixels[1] = '\xD8', pixels[2] = '\xFF';  // a JPEG's first bytes
    const Bytes view(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size());
    ReadSettings settings;
    settings.raw_width = 4;
    settings.raw_height = 4;
    Decoded decoded;
    EXPECT_NE(decode_input(view, "p.raw", settings, decoded).find("give --raw"), std::string::npos);
    settings.raw = true;
    ASSERT_EQ(decode_input(view, "p.raw", settings, decoded), "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.frames[0]), 16), pixels);
}

}  // namespace
