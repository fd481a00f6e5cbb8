// Same pixels, same score, whatever the route: for a table of scikit-image's sample photographs
// (256 x 256 at offset 0, stored losslessly as PNG) coded by cjpeg, cwebp, avifenc and cjxl,
//  - zomi on README's recipe-made raw pictures prints what zomi-compare prints for the colour files;
//  - a coded file scores as the same coded picture decoded to PNG by the format's own tool;
//  - a colour JPEG against its own lossless PNG copy scores 5.797 exactly;
// and a photograph desaturated by the grey rule scores 5.797 on grey, with a note in text and
// JSON that its chroma was not scored, and far from 5.797 on chroma with --chroma.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "pictures.h"
#include "support/readme_blocks.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

constexpr const char* photographs[] = {"astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg"};


// README's ImageMagick recipe (the first line of its recipe block), from `in` to `out`.
std::string imagemagick_recipe(const std::string& in, const std::string& out) {
    const std::string block = marked_block(read_file(README_PATH), "RECIPES");
    const std::size_t at = block.find("convert photo.jpg -crop 256x256");
    if (at == std::string::npos) throw std::runtime_error("README has no ImageMagick recipe");
    std::string line = block.substr(at, block.find('\n', at) - at);
    line.replace(line.find("photo.jpg"), 9, in);
    line.replace(line.find("photo.raw"), 9, out);
    return line;
}

class SamePixels : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string source = std::string(SKIMAGE_DATA) + "/" + GetParam();
        if (shell("test -r " + quote(source)).status != 0) GTEST_SKIP() << source << " is missing (python3-skimage)";
        make("convert " + quote(source) + " -crop 256x256+0+0 +repage -depth 8 png24:ref.png && convert ref.png ref.ppm");
    }
    void make(const std::string& command) {
        const ProgramResult r = shell("cd " + quote(dir.path()) + " && " + command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    }
    ProgramResult compare(const std::vector<std::string>& args) {
        RunOptions options;
        options.working_dir = dir.path();
        return run_program(COMPARE_PATH, args, options);
    }
    TempDir dir;
};

TEST_P(SamePixels, EveryRouteGivesTheSameNumbers) {
    struct Coding {
        const char* coded;
        const char* encode;
        const char* decode;  // the format's own tool, to decoded.png (or .ppm)
        const char* decoded;
    };
    const Coding codings[] = {
        {"q30.jpg", "cjpeg -quality 30 ref.ppm > q30.jpg", "djpeg -pnm q30.jpg > q30.ppm", "q30.ppm"},
        {"q50.webp", "cwebp -quiet -q 50 ref.png -o q50.webp", "dwebp -quiet q50.webp -o q50-webp.png", "q50-webp.png"},
        {"q.avif", "avifenc -j 1 --min 30 --max 40 ref.png q.avif > /dev/null", "avifdec -j 1 q.avif q-avif.png > /dev/null",
         "q-avif.png"},
        {"d2.jxl", "cjxl -d 2 ref.png d2.jxl 2> /dev/null", "djxl d2.jxl d2-jxl.png 2> /dev/null", "d2-jxl.png"},
    };
    for (const Coding& c : codings) {
        SCOPED_TRACE(c.coded);
        ASSERT_NO_FATAL_FAILURE(make(c.encode));
        ASSERT_NO_FATAL_FAILURE(make(c.decode));
        const ProgramResult coded = compare({"ref.png", c.coded});
        ASSERT_EQ(coded.status, 0) << coded.err;
        const ProgramResult decoded = compare({"ref.png", c.decoded});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(number_lines(coded.out), number_lines(decoded.out));
        // README's recipe on the decoded pictures, then zomi.
        make(imagemagick_recipe("ref.png", "ref.raw") + " && " + imagemagick_recipe(c.decoded, "coded.raw"));
        const ProgramResult zomi = run_program(ZOMI_PATH, {"-d", "1", dir.file("ref.raw"), dir.file("coded.raw")});
        ASSERT_EQ(zomi.status, 0) << zomi.err;
        EXPECT_EQ(number_lines(zomi.err) + number_lines(zomi.out), number_lines(coded.out));
    }
    // The JPEG against its own lossless copy: a perfect score.
    make("convert q30.ppm png24:q30-copy.png");
    const ProgramResult copy = compare({"--json", "q30-copy.png", "q30.jpg"});
    EXPECT_NE(copy.out.find("\"score\": 5.7969999999999997"), std::string::npos) << copy.out;  // 5.797 as a double
    EXPECT_NE(compare({"q30-copy.png", "q30.jpg"}).out.find("ZOMI =  5.79700000\n"), std::string::npos);
}

TEST_P(SamePixels, ADesaturatedPhotographIsNotedAndItsChromaScoredWithChroma) {
    // Desaturated by the grey rule itself (README's recipe), stored as an RGB PNG.
    make(imagemagick_recipe("ref.png", "ref.raw") + " && convert -size 256x256 -depth 8 gray:ref.raw png24:grey.png");
    const ProgramResult plain = compare({"--json", "ref.png", "grey.png"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("\"chroma_scored\": false"), std::string::npos) << plain.out;
    EXPECT_NE(plain.err.find("colour is scored on its grey alone; --chroma scores Cb and Cr too"), std::string::npos);
    EXPECT_NE(compare({"ref.png", "grey.png"}).out.find("chroma: not scored"), std::string::npos);
    const ProgramResult chroma = compare({"--csv", "--chroma", "ref.png", "grey.png"});
    ASSERT_EQ(chroma.status, 0) << chroma.err;
    std::vector<std::string> header, row;
    std::istringstream lines(chroma.out);
    std::string line;
    std::getline(lines, line);
    for (std::istringstream cells(line); std::getline(cells, line, ',');) header.push_back(line);
    std::getline(lines, line);
    for (std::istringstream cells(line); std::getline(cells, line, ',');) row.push_back(line);
    auto column = [&](const std::string& name) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return std::stod(row.at(i));
        ADD_FAILURE() << "no column " << name;
        return 0.0;
    };
    // The grey planes are alike; the colour-difference planes are far from it.
    EXPECT_EQ(column("score"), 5.797);
    EXPECT_LT(std::min(column("cb_score"), column("cr_score")), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Photographs, SamePixels, testing::ValuesIn(photographs),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* p = info.param; *p != '.'; ++p) name += *p;
                             return name;
                         });

}  // namespace
