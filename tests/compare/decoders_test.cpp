// Each input format decoded against a picture written by ImageMagick, cjpeg or the test itself:
// the grey planes must be exactly the expected bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decode/decoders.h"
#include "decode/grey_rule.h"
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

// The grey of RGB bytes, 0.299 R + 0.587 G + 0.114 B rounded with halves up, written out
// independently of grey_rule.h (in thousandths, as README's recipes compute it).
std::string expected_grey(const std::string& rgb) {
    std::string y(rgb.size() / 3, '\0');
    for (std::size_t i = 0; i < y.size(); ++i) {
        const int r = static_cast<std::uint8_t>(rgb[3 * i]), g = static_cast<std::uint8_t>(rgb[3 * i + 1]),
                  b = static_cast<std::uint8_t>(rgb[3 * i + 2]);
        const int thousandths = 299 * r + 587 * g + 114 * b;
        y[i] = static_cast<char>(thousandths / 1000 + (thousandths % 1000 >= 500 ? 1 : 0));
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
    expect_picture("colour.png", expected_grey(rgb));
    expect_picture("alpha.png", expected_grey(rgb), true);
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
    expect_picture("colour.ppm", expected_grey(rgb));
}

TEST_F(Decoders, PgmHeaderWithCommentsAndFreeWhiteSpace) {
    write_file(dir.file("commented.pgm"), "P5 # a comment\n" + std::to_string(width) + "\t\n# another\r\n " +
                                               std::to_string(height) + " 255\n" + grey);
    expect_picture("commented.pgm", grey);
}

// A colour JPEG is its RGB as djpeg decodes it, made grey by the rule, whatever its chroma
// subsampling or colour space; its own Y channel only with --jpeg-y.
TEST_F(Decoders, JpegIsItsRgbAsDjpegDecodesItMadeGrey) {
    write_file(dir.file("grey.pgm"), pgm_file(grey, width, height));
    write_file(dir.file("colour.ppm"), ppm_file(rgb, width, height));
    make("cjpeg -quality 40 -grayscale grey.pgm > grey.jpg && djpeg -pnm grey.jpg > grey-decoded.pgm");
    make("cjpeg -quality 40 colour.ppm > colour.jpg && djpeg -pnm colour.jpg > colour-decoded.ppm");
    make("cjpeg -quality 40 -sample 1x1 colour.ppm > full.jpg && djpeg -pnm full.jpg > full-decoded.ppm");
    make("cjpeg -quality 60 -rgb colour.ppm > rgb.jpg && djpeg -pnm rgb.jpg > rgb-decoded.ppm");
    make("djpeg -grayscale -pnm colour.jpg > colour-y.pgm");
    const auto decoded_rgb = [&](const char* name) { return pgm_pixels("P5" + read_file(dir.file(name)).substr(2)); };
    expect_picture("grey.jpg", pgm_pixels(read_file(dir.file("grey-decoded.pgm"))));
    expect_picture("colour.jpg", expected_grey(decoded_rgb("colour-decoded.ppm")));
    expect_picture("full.jpg", expected_grey(decoded_rgb("full-decoded.ppm")));
    expect_picture("rgb.jpg", expected_grey(decoded_rgb("rgb-decoded.ppm")));
    // Halved and full colour resolution decode to different pictures.
    EXPECT_NE(decoded_rgb("colour-decoded.ppm"), decoded_rgb("full-decoded.ppm"));

    ReadSettings own_y;
    own_y.jpeg_y = true;
    const std::string bytes = read_file(dir.file("colour.jpg"));
    Decoded decoded;
    ASSERT_EQ(decode_input(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "colour.jpg",
                           own_y, decoded), "");
    EXPECT_TRUE(decoded.jpeg_y);
    EXPECT_EQ(as_string(decoded, 0), pgm_pixels(read_file(dir.file("colour-y.pgm"))));
}

// A progressive JPEG keeps all its coefficients, padded to whole MCUs: thin and small pictures
// of every sampling need more than their pixel count suggests, and are read all the same.
TEST_F(Decoders, ProgressiveJpegOfEveryShapeAndSampling) {
    for (const char* shape : {"1x1", "1x600", "600x1", "64x64", "17x3"}) {
        for (const char* sampling : {"-sample 1x1", "-sample 2x2", "-grayscale"}) {
            SCOPED_TRACE(std::string(shape) + " " + sampling);
            make("convert -size " + size + " -depth 8 rgb:colour.rgb -resize " + shape + "! t.ppm && cjpeg -progressive " +
                 sampling + " t.ppm > t.jpg && djpeg -pnm t.jpg > t-decoded.pnm");
            const std::string decoded = read_file(dir.file("t-decoded.pnm"));
            const std::string expected = decoded[1] == '5' ? pgm_pixels(decoded) : expected_grey(pgm_pixels("P5" + decoded.substr(2)));
            const std::string bytes = read_file(dir.file("t.jpg"));
            Decoded out;
            ASSERT_EQ(decode_input(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "t.jpg",
                                   ReadSettings{}, out), "");
            EXPECT_EQ(as_string(out, 0), expected);
        }
    }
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

// Every one of the 2^24 colours against the rule computed in long double, where 0.299 R + 0.587
// G + 0.114 B is exact to far below the rounding step; halves (a sum ending in .500) round up.
TEST(GreyRule, EveryColourIsTheRoundedWeightedSum) {
    long long wrong = 0, halves = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const long double sum = 0.299L * r + 0.587L * g + 0.114L * b;
                const long double fraction = sum - std::floor(sum);
                const bool half = std::fabs(fraction - 0.5L) < 1e-9L;
                halves += half ? 1 : 0;
                const int expected = static_cast<int>(half ? std::floor(sum) + 1 : std::floor(sum + 0.5L));
                if (rgb_to_grey(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)) != expected)
                    ++wrong;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(halves, 0);  // the halves case is exercised
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        EXPECT_EQ(rgb_to_grey(g, g, g), g);
        EXPECT_EQ(rgb_to_cb(g, g, g), 128);  // no colour difference in grey
        EXPECT_EQ(rgb_to_cr(g, g, g), 128);
    }
    // Full-range BT.601 colour differences of the primaries: 128 + 0.5 * 255 = 255.5 is kept at 255.
    EXPECT_EQ(rgb_to_cb(0, 0, 255), 255);
    EXPECT_EQ(rgb_to_cr(255, 0, 0), 255);
    EXPECT_EQ(rgb_to_cb(255, 255, 0), 1);    // 128 - 127.5 rounded up
    EXPECT_EQ(rgb_to_cr(0, 255, 255), 1);
    EXPECT_EQ(rgb_to_cb(255, 0, 0), 85);     // 128 - 0.168736 * 255 = 84.97
    EXPECT_EQ(rgb_to_cr(0, 255, 0), 21);     // 128 - 0.418688 * 255 = 21.23
}

}  // namespace
