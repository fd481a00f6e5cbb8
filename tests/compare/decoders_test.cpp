// Each input format decoded against a picture written by ImageMagick, cjpeg or the test itself:
// the luma planes must be exactly the expected bytes.
#include <gtest/gtest.h>

#include <vector>

#include "decode/decoders.h"
#include "decode/luma.h"
#include "pictures.h"
#include "support/temp_dir.h"

namespace {

constexpr int width = 37;  // odd sizes catch row-length and chroma-rounding faults
constexpr int height = 23;

std::string as_string(const Decoded& decoded, std::size_t frame) {
    const std::size_t plane = static_cast<std::size_t>(decoded.width) * decoded.height;
    return std::string(reinterpret_cast<const char*>(decoded.frames.at(frame)), plane);
}

// Decodes the file at `path` as zomi-compare does (format from the bytes, no --size).
std::string decode_file(const std::string& path, Decoded& out) {
    const std::string bytes = read_file(path);
    static std::vector<std::string> kept;  // Y4M and raw frames point into the bytes
    kept.push_back(bytes);
    const Bytes view(reinterpret_cast<const std::uint8_t*>(kept.back().data()), kept.back().size());
    return decode_input(view, path, ReadSettings{}, out);
}

// The luma of RGB bytes by the BT.601 integer formula, written out independently of luma.h.
std::string expected_luma(const std::string& rgb) {
    std::string y(rgb.size() / 3, '\0');
    for (std::size_t i = 0; i < y.size(); ++i) {
        const auto r = static_cast<std::uint8_t>(rgb[3 * i]), g = static_cast<std::uint8_t>(rgb[3 * i + 1]),
                   b = static_cast<std::uint8_t>(rgb[3 * i + 2]);
        y[i] = static_cast<char>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    }
    return y;
}

class Decoders : public testing::Test {
protected:
    void SetUp() override {
        write_file(dir.file("grey.gray"), grey);
        write_file(dir.file("colour.rgb"), rgb);
    }
    // Runs a conversion in the folder and fails the test if it fails.
    void make(const std::string& command) {
        const ProgramResult r = shell("cd " + quote(dir.path()) + " && " + command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    }
    // Decodes `name` and expects one frame of the test size holding `expected`.
    void expect_picture(const std::string& name, const std::string& expected, bool alpha_note = false) {
        Decoded decoded;
        ASSERT_EQ(decode_file(dir.file(name), decoded), "") << name;
        EXPECT_EQ(decoded.width, width) << name;
        EXPECT_EQ(decoded.height, height) << name;
        ASSERT_EQ(decoded.frames.size(), 1u) << name;
        EXPECT_EQ(as_string(decoded, 0), expected) << name;
        EXPECT_EQ(decoded.notes.size(), alpha_note ? 1u : 0u) << name;
        EXPECT_FALSE(decoded.sequence);
    }
    TempDir dir;
    const std::string grey = textured_grey(width, height, 7);
    const std::string rgb = textured_rgb(width, height, 11);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
};

TEST_F(Decoders, PngOfEveryColourTypeWrittenByImageMagick) {
    make("convert -size " + size + " -depth 8 gray:grey.gray -define png:color-type=0 grey.png");
    make("convert -size " + size + " -depth 8 gray:grey.gray -interlace PNG -define png:color-type=0 interlaced.png");
    make("convert -size " + size + " -depth 8 rgb:colour.rgb png24:colour.png");
    make("convert -size " + size + " -depth 8 rgb:colour.rgb -alpha set -channel A -evaluate set 50% png32:alpha.png");
    make("convert -size " + size + " -depth 8 gray:grey.gray -alpha set -define png:color-type=4 greyalpha.png");
    expect_picture("grey.png", grey);
    expect_picture("interlaced.png", grey);
    expect_picture("colour.png", expected_luma(rgb));
    expect_picture("alpha.png", expected_luma(rgb), true);
    expect_picture("greyalpha.png", grey, true);
}

TEST_F(Decoders, PalettedAndFourBitPngAreExpandedToEightBits) {
    // Sixteen grey levels, multiples of 17: the 4-bit samples scale back to exactly these.
    std::string levels = grey;
    for (char& c : levels) c = static_cast<char>((static_cast<std::uint8_t>(c) / 17) * 17);
    write_file(dir.file("levels.gray"), levels);
    make("convert -size " + size + " -depth 8 gray:levels.gray -define png:color-type=3 palette.png");
    make("convert -size " + size + " -depth 8 gray:levels.gray -define png:color-type=0 -define png:bit-depth=4 four.png");
    expect_picture("palette.png", levels);
    expect_picture("four.png", levels);
}

TEST_F(Decoders, PgmAndPpmWrittenByImageMagick) {
    make("convert -size " + size + " -depth 8 gray:grey.gray pgm:grey.pgm");
    make("convert -size " + size + " -depth 8 rgb:colour.rgb ppm:colour.ppm");
    expect_picture("grey.pgm", grey);
    expect_picture("colour.ppm", expected_luma(rgb));
}

TEST_F(Decoders, PgmHeaderWithCommentsAndFreeWhiteSpace) {
    write_file(dir.file("commented.pgm"), "P5 # a comment\n" + std::to_string(width) + "\t\n# another\r\n " +
                                               std::to_string(height) + " 255\n" + grey);
    expect_picture("commented.pgm", grey);
}

TEST_F(Decoders, JpegIsItsOwnYPlaneAsLibjpegDecodesIt) {
    write_file(dir.file("grey.pgm"), pgm_file(grey, width, height));
    write_file(dir.file("colour.ppm"), ppm_file(rgb, width, height));
    make("cjpeg -quality 40 -grayscale grey.pgm > grey.jpg && djpeg -pnm grey.jpg > grey-decoded.pgm");
    make("cjpeg -quality 40 colour.ppm > colour.jpg && djpeg -grayscale -pnm colour.jpg > colour-y.pgm");
    make("cjpeg -quality 60 -rgb colour.ppm > rgb.jpg && djpeg -pnm rgb.jpg > rgb-decoded.ppm");
    expect_picture("grey.jpg", pgm_pixels(read_file(dir.file("grey-decoded.pgm"))));
    expect_picture("colour.jpg", pgm_pixels(read_file(dir.file("colour-y.pgm"))));
    // A JPEG coded in RGB: its decoded RGB samples through the same BT.601 weights.
    expect_picture("rgb.jpg", expected_luma(pgm_pixels("P5" + read_file(dir.file("rgb-decoded.ppm")).substr(2))));
}

TEST_F(Decoders, Y4mFramesAreTheirYPlanesInOrder) {
    const std::string frames = textured_grey(width, height, 1) + textured_grey(width, height, 2) +
                               textured_grey(width, height, 3);
    for (const bool mono : {false, true}) {
        const std::string name = mono ? "mono.y4m" : "colour.y4m";
        write_file(dir.file(name), y4m_file(frames, width, height, mono));
        Decoded decoded;
        ASSERT_EQ(decode_file(dir.file(name), decoded), "");
        ASSERT_EQ(decoded.frames.size(), 3u);
        EXPECT_TRUE(decoded.sequence);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        const std::size_t plane = static_cast<std::size_t>(width) * height;
        for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(as_string(decoded, f), frames.substr(f * plane, plane)) << name << f;
    }
}

TEST_F(Decoders, RawWithItsSizeAndNothingElse) {
    ReadSettings settings;
    settings.raw_width = width;
    settings.raw_height = height;
    Decoded decoded;
    const Bytes view(reinterpret_cast<const std::uint8_t*>(grey.data()), grey.size());
    ASSERT_EQ(decode_input(view, "grey.raw", settings, decoded), "");
    EXPECT_EQ(as_string(decoded, 0), grey);
    settings.raw_width = width + 1;
    EXPECT_NE(decode_input(view, "grey.raw", settings, decoded), "");
}

TEST(Luma, GreyStaysGreyAndTheWeightsSumToOne) {
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        EXPECT_EQ(rgb_luma(g, g, g), g);
    }
    EXPECT_EQ(luma::red_weight + luma::green_weight + luma::blue_weight, 1u << luma::fraction_bits);
    EXPECT_EQ(rgb_luma(255, 0, 0), 76);  // 0.299 * 255 = 76.2
    EXPECT_EQ(rgb_luma(0, 255, 0), 150); // 0.587 * 255 = 149.7
    EXPECT_EQ(rgb_luma(0, 0, 255), 29);  // 0.114 * 255 = 29.1
}

}  // namespace
