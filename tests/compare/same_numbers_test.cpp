// For every square case zomi-compare prints the same factors, weighted factors and score as the
// zomi program's -d 1 text, to the last digit, in its text form and through its JSON numbers:
// the sample pairs, and generated pairs of several sizes, block sizes and kinds of coding.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "pictures.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {


// What zomi prints for the pair with -d 1: factor lines on standard error, the score on output.
std::string zomi_numbers(const std::string& reference, const std::string& coded, int side, int block) {
    const ProgramResult r =
        run_program(ZOMI_PATH, {"-d", "1", "-s", std::to_string(side), "-b", std::to_string(block), reference, coded});
    EXPECT_EQ(r.status, 0) << r.err;
    return number_lines(r.err) + number_lines(r.out);
}

// The same lines formatted by Python from zomi-compare's JSON numbers.
constexpr char json_to_lines[] =
    "import json, sys\n"
    "r = json.load(sys.stdin)['results'][0]\n"
    "for k in range(5): print('factor%d: %14.10f, weighted: %11.8f' % (k + 1, r['factors'][k], r['weighted'][k]))\n"
    "print('ZOMI = %11.8f' % r['score'])\n";

struct Pair {
    std::string what;
    std::string reference;  // pixels
    std::string coded;
    int side;
    int block;
};

std::vector<Pair> sample_pairs() {
    const std::string dir = SAMPLE_DIR;
    const std::string astronaut = read_file(dir + "/astronaut.raw");
    const std::string camera = read_file(dir + "/camera.raw");
    return {
        {"astronaut q10", astronaut, read_file(dir + "/astronaut-q10.raw"), 256, 8},
        {"astronaut q30", astronaut, read_file(dir + "/astronaut-q30.raw"), 256, 8},
        {"astronaut q75 block 16", astronaut, read_file(dir + "/astronaut-q75.raw"), 256, 16},
        {"camera q20 block 4", camera, read_file(dir + "/camera-q20.raw"), 256, 4},
    };
}

// Coded by cjpeg at `quality` and decoded back by djpeg.
std::string jpeg_coded(const std::string& grey, int side, int quality) {
    TempDir dir;
    write_file(dir.file("in.pgm"), pgm_file(grey, side, side));
    const ProgramResult r = shell("cd " + quote(dir.path()) + " && cjpeg -grayscale -quality " +
                                  std::to_string(quality) + " in.pgm | djpeg -pnm > out.pgm");
    EXPECT_EQ(r.status, 0) << r.err;
    return pgm_pixels(read_file(dir.file("out.pgm")));
}

std::vector<Pair> generated_pairs() {
    std::vector<Pair> pairs;
    struct Shape {
        int side;
        int block;
    };
    for (const Shape shape : {Shape{32, 8}, Shape{75, 4}, Shape{128, 16}, Shape{97, 8}}) {
        const std::string reference = textured_grey(shape.side, shape.side, static_cast<unsigned>(shape.side));
        const std::string at = " at " + std::to_string(shape.side) + " block " + std::to_string(shape.block);
        pairs.push_back({"quantised" + at, reference, quantised(reference, 24), shape.side, shape.block});
        pairs.push_back({"noise" + at, reference, with_noise(reference, 12, 5), shape.side, shape.block});
        pairs.push_back({"blur" + at, reference, blurred(reference, shape.side, shape.side), shape.side, shape.block});
        pairs.push_back({"jpeg" + at, reference, jpeg_coded(reference, shape.side, 25), shape.side, shape.block});
    }
    return pairs;
}

void expect_same_numbers(const std::vector<Pair>& pairs) {
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        TempDir dir;
        const std::string reference = dir.file("ref.raw"), coded = dir.file("coded.raw");
        write_file(reference, pair.reference);
        write_file(coded, pair.coded);
        const std::string expected = zomi_numbers(reference, coded, pair.side, pair.block);
        ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 6) << expected;

        const std::string size = std::to_string(pair.side) + "x" + std::to_string(pair.side);
        const std::string block = std::to_string(pair.block);
        const ProgramResult text = run_program(COMPARE_PATH, {"--size", size, "--block-size", block, reference, coded});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(number_lines(text.out), expected);

        // The same pictures as PGM files, and the JSON numbers printed as zomi prints them.
        write_file(dir.file("ref.pgm"), pgm_file(pair.reference, pair.side, pair.side));
        write_file(dir.file("coded.pgm"), pgm_file(pair.coded, pair.side, pair.side));
        RunOptions to_file;
        to_file.stdout_path = dir.file("result.json");
        const ProgramResult json =
            run_program(COMPARE_PATH, {"--json", "-b", block, dir.file("ref.pgm"), dir.file("coded.pgm")}, to_file);
        EXPECT_EQ(json.status, 0) << json.err;
        write_file(dir.file("lines.py"), json_to_lines);
        const ProgramResult lines = shell("/usr/bin/python3 " + quote(dir.file("lines.py")) + " < " + quote(dir.file("result.json")));
        EXPECT_EQ(lines.status, 0) << lines.err;
        EXPECT_EQ(lines.out, expected);
    }
}

TEST(SameNumbersAsZomi, SamplePairs) { expect_same_numbers(sample_pairs()); }

TEST(SameNumbersAsZomi, GeneratedPairsOfSeveralSizesBlockSizesAndCodings) { expect_same_numbers(generated_pairs()); }

}  // namespace
