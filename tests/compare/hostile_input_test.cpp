// Malformed inputs of every format: each run fails with status 1, writes nothing on standard
// output and exactly one error line on standard error, naming the file and saying what is wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"

namespace {

// The 64 x 48 picture has 3072 samples, and the case table spells these numbers out in its
// hand-written headers and expected messages ("W64 H48", "needs 3072", "--size 64x48"), so a
// change here must be carried into those strings too.
constexpr int width = 64;
constexpr int height = 48;
// The status expected of every run in these tests that is checked for one, whether a file cannot
// be read or two readable pictures cannot be compared.
constexpr int some_failed = 1;

// Overwrites four bytes in place, most significant first, as PNG stores its integers: 20000 is
// 0x4E20 and becomes 00 00 4E 20. The string must already reach at + 3, since nothing is appended.
void put_be32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// A PNG with the IHDR width and height replaced and its checksum made right again.
std::string png_with_size(std::string png, std::uint32_t w, std::uint32_t h) {
    // Offsets from the start of the file: 8 signature bytes and a 4-byte chunk length put the type
    // at 12, its 13 data bytes begin with the width at 16 and the height at 20, and the checksum
    // follows at 29. The checksum covers type and data, 4 + 13 = 17 bytes, but not the length.
    constexpr std::size_t ihdr_type = 12, ihdr_width = 16, ihdr_height = 20, ihdr_crc = 29, ihdr_span = 17;
    put_be32(png, ihdr_width, w);
    put_be32(png, ihdr_height, h);
    // Must come after both sizes are written, as it is computed over them. With a stale checksum
    // the file would be refused for that instead of for its declared size.
    put_be32(png, ihdr_crc, crc32(png.substr(ihdr_type, ihdr_span)));
    return png;
}

// A PNG whose first IDAT checksum is off by one.
std::string png_with_bad_idat_crc(std::string png) {
    // The four bytes before the chunk type hold the length of its data, so the type's position is
    // enough to find both ends of the chunk.
    const std::size_t type = png.find("IDAT");
    // Each byte goes through uint8_t first because a plain char may be signed, and a byte of 0x80
    // or more would then spread its sign over the higher bits of the length.
    const std::uint32_t length = (static_cast<std::uint8_t>(png[type - 4]) << 24) | (static_cast<std::uint8_t>(png[type - 3]) << 16) |
                                 (static_cast<std::uint8_t>(png[type - 2]) << 8) | static_cast<std::uint8_t>(png[type - 1]);
    // Past the 4 type bytes and the data lies the 4-byte checksum; + 3 picks its last byte, whose
    // lowest bit is flipped. The compressed data stays intact, so only a reader that compares
    // checksums can notice.
    png[type + 4 + length + 3] ^= 1;
    return png;
}

// A JPEG with its frame header (SOF0) patched: the sample precision, or the height and width.
std::string jpeg_frame_patched(std::string jpeg, int precision, int h, int w) {
    // After the two marker bytes come a 2-byte segment length, the precision at + 4, the height at
    // + 5 and the width at + 7, both big-endian.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    // A negative precision leaves the byte alone, so a case can change the size without touching
    // the depth, and the other way round.
    if (precision >= 0) jpeg[sof + 4] = static_cast<char>(precision);
    // h alone decides whether both sizes are written; w is ignored when h is negative. Height
    // comes first here, so the call with 30000, 20000 yields the message "20000 × 30000". 30000 is
    // 0x7530, stored as 75 30.
    if (h >= 0) {
        jpeg[sof + 5] = static_cast<char>(h >> 8);
        jpeg[sof + 6] = static_cast<char>(h);
        jpeg[sof + 7] = static_cast<char>(w >> 8);
        jpeg[sof + 8] = static_cast<char>(w);
    }
    return jpeg;
}

// One row of the table. An empty contents function means that no file is written, and non-empty
// extra_args also switch the reference from ref.pgm to ref.raw.
struct Hostile {
    const char* what;
    std::string name;                        // the file, in the test folder
    std::function<std::string()> contents;   // its bytes (ignored for "photos")
    std::string says;                        // part of the message after the file's name
    std::vector<std::string> extra_args;     // e.g. --size for raw files
};

class HostileInputs : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing or failing conversion
    // tool is reported as such and not as a wrong message from the program.
    void SetUp() override {
        // The same samples with and without a header, so that a valid reference exists both for
        // ordinary runs and for runs given --size.
        write_file(dir.file("ref.pgm"), pgm_file(grey, width, height));
        write_file(dir.file("ref.raw"), grey);
        write_file(dir.file("grey.gray"), grey);
        const std::string in = "cd " + quote(dir.path()) + " && ";
        ASSERT_EQ(shell(in + "convert -size " + size + " -depth 8 gray:grey.gray -define png:color-type=0 good.png").status, 0);
        // The first -depth describes the headerless input, which also needs -size to be read; the
        // second sets the depth of the output.
        ASSERT_EQ(shell(in + "convert -size " + size + " -depth 8 gray:grey.gray -depth 16 -define png:bit-depth=16 deep.png").status, 0);
        ASSERT_EQ(shell(in + "convert -size " + size + " -depth 8 gray:grey.gray -depth 16 deep.ppm").status, 0);
        ASSERT_EQ(shell(in + "cjpeg -quality 50 -grayscale ref.pgm > good.jpg").status, 0);
        ASSERT_EQ(shell(in + "convert -size " + size + " -depth 8 gray:grey.gray -colorspace CMYK cmyk.jpg").status, 0);
        ASSERT_EQ(shell(in + "convert -size " + size + " -depth 8 gray:grey.gray picture.gif").status, 0);
        png = read_file(dir.file("good.png"));
        jpeg = read_file(dir.file("good.jpg"));
    }
    TempDir dir;
    const std::string grey = textured_grey(width, height, 3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Filled by SetUp and used as the intact originals. The helpers take them by value and the
    // table's lambdas edit copies, so one case cannot spoil the next.
    std::string png, jpeg;
};

TEST_F(HostileInputs, EachIsOneClearErrorLineAndNothingElse) {
    const std::string pgm = pgm_file(grey, width, height);
    const std::string ppm = ppm_file(textured_rgb(width, height, 4), width, height);
    // Two frames, so that dropping the last byte leaves frame 1 whole and the message must name
    // frame 2.
    const std::string y4m = y4m_file(grey + grey, width, height, false);
    const std::string y4m_header = "YUV4MPEG2 W64 H48 F25:1 C420jpeg\n";
    const std::vector<std::string> raw_size = {"--size", size};
    // Each lambda runs only when the loop reaches its row, which lets two rows share the name
    // coded.raw. The rows aim at one fault each: the last 12 bytes of a PNG are exactly its IEND
    // chunk, and the 16-bit PGM carries the samples twice, 6144 bytes, so that its length is right
    // and only its depth is refused.
    const std::vector<Hostile> cases = {
        // PNG
        {"truncated PNG", "cut.png", [&] { return png.substr(0, png.size() / 2); }, "is not a valid PNG file", {}},
        {"PNG without IEND", "noend.png", [&] { return png.substr(0, png.size() - 12); }, "is not a valid PNG file", {}},
        {"PNG with a wrong IDAT checksum", "crc.png", [&] { return png_with_bad_idat_crc(png); }, "is not a valid PNG file", {}},
        {"PNG with a wrong IHDR checksum", "ihdr.png", [&] { std::string p = png; p[29] ^= 0x55; return p; }, "is not a valid PNG file", {}},
        {"PNG declaring 20000 x 20000", "huge.png", [&] { return png_with_size(png, 20000, 20000); }, "declares 20000 × 20000 pixels", {}},
        {"PNG declaring 16383 x 16383 (too many pixels in all)", "bomb.png", [&] { return png_with_size(png, 16383, 16384); }, "declares 16383 × 16384 pixels", {}},
        {"PNG of width 0", "zero.png", [&] { return png_with_size(png, 0, 48); }, "is not a valid PNG file", {}},
        {"16-bit PNG", "deep.png", [&] { return read_file(dir.file("deep.png")); }, "has 16-bit samples", {}},
        {"PNG named .raw, read as raw", "coded.raw", [&] { return png; }, "starts like a PNG file", raw_size},
        // JPEG
        {"truncated JPEG", "cut.jpg", [&] { return jpeg.substr(0, jpeg.size() * 2 / 3); }, "is not a valid JPEG file", {}},
        {"JPEG with an end marker inside its scan", "eoi.jpg", [&] { std::string j = jpeg; j.replace(j.size() - 40, 2, "\xFF\xD9"); return j; }, "is not a valid JPEG file", {}},
        {"JPEG declaring 30000 x 20000", "huge.jpg", [&] { return jpeg_frame_patched(jpeg, -1, 30000, 20000); }, "declares 20000 × 30000 pixels", {}},
        {"JPEG of height 0", "zero.jpg", [&] { return jpeg_frame_patched(jpeg, -1, 0, 64); }, "is not a valid JPEG file", {}},
        {"12-bit JPEG", "deep.jpg", [&] { return jpeg_frame_patched(jpeg, 12, -1, -1); }, "JPEG", {}},
        {"CMYK JPEG", "cmyk.jpg", [&] { return read_file(dir.file("cmyk.jpg")); }, "is a CMYK or YCCK JPEG", {}},
        {"JPEG named .raw, read as raw", "jpeg.raw", [&] { return jpeg; }, "starts like a JPEG file", raw_size},
        // PGM and PPM
        {"truncated PGM", "cut.pgm", [&] { return pgm.substr(0, pgm.size() - 1); }, "is cut short", {}},
        {"PGM with bytes after its picture", "long.pgm", [&] { return pgm + "x"; }, "has 1 bytes after its picture", {}},
        {"16-bit PGM", "deep.pgm", [&] { return "P5 64 48 65535\n" + grey + grey; }, "has 16-bit samples", {}},
        {"PGM with maximum value 100", "max.pgm", [&] { return "P5 64 48 100\n" + grey; }, "maximum sample value 100", {}},
        {"PGM of width 0", "zero.pgm", [&] { return std::string("P5 0 48 255\n"); }, "declares an empty picture of 0 × 48", {}},
        {"PGM declaring 20000 x 20000", "huge.pgm", [&] { return std::string("P5 20000 20000 255\n"); }, "declares 20000 × 20000", {}},
        {"PGM with a letter for its width", "letter.pgm", [&] { return std::string("P5 a4 48 255\n") + grey; }, "has a malformed PGM header", {}},
        {"plain PGM", "plain.pgm", [&] { return std::string("P2 2 1 255\n0 255\n"); }, "is a plain (text) Netpbm file", {}},
        {"truncated PPM", "cut.ppm", [&] { return ppm.substr(0, ppm.size() / 2); }, "is cut short", {}},
        {"16-bit PPM", "deep.ppm", [&] { return read_file(dir.file("deep.ppm")); }, "has 16-bit samples", {}},
        // Y4M
        {"Y4M without a width", "nowidth.y4m", [&] { return "YUV4MPEG2 H48 C420jpeg\nFRAME\n" + y4m.substr(y4m.find("FRAME\n") + 6); }, "has a malformed Y4M header: no valid width (W)", {}},
        {"Y4M with a letter for its height", "letter.y4m", [&] { return std::string("YUV4MPEG2 W64 Hx8\n"); }, "no valid height (H)", {}},
        {"Y4M header without an end of line", "noend.y4m", [&] { return std::string("YUV4MPEG2 W64 H48"); }, "no end of line", {}},
        {"Y4M with a short last frame", "short.y4m", [&] { return y4m.substr(0, y4m.size() - 1); }, "frame 2 is cut short", {}},
        {"Y4M without frames", "empty.y4m", [&] { return y4m_header; }, "holds no frames", {}},
        {"Y4M with a bad frame header", "frame.y4m", [&] { std::string v = y4m; v.replace(v.find("FRAME"), 5, "FRAMX"); return v; }, "frame 1 does not start with a FRAME header", {}},
        {"10-bit Y4M", "deep.y4m", [&] { return std::string("YUV4MPEG2 W64 H48 C420p10\nFRAME\n"); }, "has the colour space C420p10", {}},
        {"Y4M declaring 20000 x 48", "huge.y4m", [&] { return std::string("YUV4MPEG2 W20000 H48\nFRAME\n"); }, "declares 20000 × 48", {}},
        {"Y4M of width 0", "zero.y4m", [&] { return std::string("YUV4MPEG2 W0 H48\nFRAME\n"); }, "declares an empty picture of 0 × 48", {}},
        // raw and other files
        {"raw of the wrong length", "short.raw", [&] { return grey.substr(1); }, "is 3071 bytes, but --size 64x48 needs 3072", raw_size},
        {"raw without --size, square", "coded.raw", [&] { return std::string(512 * 512, '\x40'); }, "is 262144 bytes = 512 × 512: give --size 512x512", {}},
        {"raw without --size, not square", "odd.raw", [&] { return grey; }, "is 3072 bytes and has no picture header", {}},
        {"empty file", "empty.png", [&] { return std::string(); }, "is empty", {}},
        {"GIF", "picture.gif", [&] { return read_file(dir.file("picture.gif")); }, "is a GIF file", {}},
        {"a folder", "photos", nullptr, "is a directory", {}},
        {"a missing file", "missing.png", nullptr, "No such file or directory", {}},
    };
    // The folder row has no contents, so the folder must exist before the loop; missing.png is
    // left uncreated on purpose.
    mkdir(dir.file("photos").c_str(), 0755);
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.contents) write_file(dir.file(c.name), c.contents());
        // Extra arguments apply to the whole run, so --size governs the reference too. It must
        // then be the headerless file, or the error could be about the reference instead of the
        // case's own file.
        const bool raw = !c.extra_args.empty();
        std::vector<std::string> args = c.extra_args;
        args.push_back(dir.file(raw ? "ref.raw" : "ref.pgm"));
        args.push_back(dir.file(c.name));
        const ProgramResult r = run_program(COMPARE_PATH, args);
        EXPECT_EQ(r.status, some_failed);
        EXPECT_EQ(r.out, "");
        // Counting line ends catches a second message as well as a message without its final
        // newline.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(r.err.rfind("zomi-compare: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(dir.file(c.name)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(HostileInputs, TheExampleMessagesWordForWord) {
    // Running inside the folder lets the files be given by bare name, so the expected text holds
    // no temporary path and can be compared whole.
    const std::string in = "cd " + quote(dir.path()) + " && ";
    write_file(dir.file("coded.raw"), std::string(512 * 512, '\x40'));
    mkdir(dir.file("photos").c_str(), 0755);
    // The message goes to standard error, so it is merged into the captured output; "|| true"
    // hides the expected failure status, leaving just the text to check.
    const ProgramResult square = shell(in + quote(COMPARE_PATH) + " ref.pgm coded.raw 2>&1 || true");
    EXPECT_EQ(square.out, "zomi-compare: coded.raw is 262144 bytes = 512 × 512: give --size 512x512\n");
    // Replaces the raw reference with PNG bytes. coded.raw, still 262144 bytes, does not fit 64x48
    // either, so the exact match also requires that only the first file's error is printed.
    write_file(dir.file("ref.raw"), png);
    const ProgramResult like = shell(in + quote(COMPARE_PATH) + " --size 64x48 ref.raw coded.raw 2>&1 || true");
    EXPECT_EQ(like.out, "zomi-compare: ref.raw starts like a PNG file; give --raw to read it as raw bytes of --size\n");
    const ProgramResult folder = shell(in + quote(COMPARE_PATH) + " ref.pgm photos 2>&1 || true");
    EXPECT_EQ(folder.out, "zomi-compare: photos is a directory\n");
}

TEST_F(HostileInputs, PicturesOfDifferentSizesAreNeverResized) {
    // Both files are valid by themselves and differ by a single column, so the refusal can come
    // only from comparing their sizes.
    write_file(dir.file("wide.pgm"), pgm_file(textured_grey(width + 1, height, 2), width + 1, height));
    const ProgramResult r = run_program(COMPARE_PATH, {dir.file("ref.pgm"), dir.file("wide.pgm")});
    EXPECT_EQ(r.status, some_failed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zomi-compare: " + dir.file("ref.pgm") + " is 64 × 48 but " + dir.file("wide.pgm") +
                         " is 65 × 48; pictures are never resized\n");
}

TEST_F(HostileInputs, AFailedPairLeavesNoFactorMap) {
    write_file(dir.file("cut.png"), png.substr(0, png.size() / 2));
    // The folder is made first and starts empty, so whatever is listed afterwards was written by
    // the failed run under the prefix maps/run.
    mkdir(dir.file("maps").c_str(), 0755);
    const ProgramResult r =
        run_program(COMPARE_PATH, {"--heatmap", dir.file("maps/run"), dir.file("ref.pgm"), dir.file("cut.png")});
    EXPECT_EQ(r.status, some_failed);
    // -A lists dot files too, so a hidden temporary file left behind would also fail the test.
    const ProgramResult listing = shell("ls -A " + quote(dir.file("maps")));
    EXPECT_EQ(listing.out, "");
}

}  // namespace
