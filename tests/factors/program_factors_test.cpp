// The factor stage through the built program: lines, files and the awkward inputs.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;
const std::string reference = sample_dir + "/astronaut.raw";
const std::string coded = sample_dir + "/astronaut-q30.raw";
const char* const factor_names[] = {"factor1", "factor2", "factor3", "factor4", "factor5"};

ProgramResult zomi(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return run_program(ZOMI_PATH, args, options);
}

// Matches anywhere and in either case, so a longer word that contains one of these three-letter
// groups counts too.
bool has_nan_or_inf(const std::string& text) {
    return std::regex_search(text, std::regex("nan|inf", std::regex::icase));
}

// Group 1 captures the factor number in both patterns. The factor value may be padded with blanks
// after the colon and has ten decimals, the weighted one eight; the range line has six decimals
// and no padding.
const std::regex factor_line("factor([1-5]):  *-?[0-9]+\\.[0-9]{10}, weighted:  *-?[0-9]+\\.[0-9]{8}");
const std::regex range_line("factor([1-5]): \\[-?[0-9]+\\.[0-9]{6},-?[0-9]+\\.[0-9]{6}\\]");

// With no difference between the pictures the factors add nothing, so the score is the constant
// 5.797 alone, and standard error stays empty without -d.
TEST(ProgramFactors, IdenticalPicturesScoreTheConstantTerm) {
    const ProgramResult run = zomi({reference, reference});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ZOMI =  5.79700000\n");
    EXPECT_EQ(run.err, "");
}

TEST(ProgramFactors, DebugLevelOnePrintsTheFiveFactorLines) {
    const ProgramResult run = zomi({"-d", "1", reference, coded});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_GE(lines.size(), 5u) << run.err;
    // Lines are matched whole and in order, so an extra line among the five fails here, as does a
    // factor out of turn.
    for (int k = 0; k < 5; ++k) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[k], match, factor_line)) << lines[k];
        EXPECT_EQ(match[1], std::to_string(k + 1));
    }
    // rfind with position 0 is a prefix test: after the factor lines nothing but warnings may
    // follow.
    for (size_t i = 5; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("Warning: ", 0), 0u) << lines[i];
    // The score goes to standard output, apart from the diagnostics.
    EXPECT_EQ(lines_of(run.out).size(), 1u);
}

TEST(ProgramFactors, DebugLevelTwoPutsEachRangeLineBeforeItsFactorLine) {
    const ProgramResult run = zomi({"-d", "2", reference, coded});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_GE(lines.size(), 10u) << run.err;
    for (int k = 0; k < 5; ++k) {
        std::smatch range, factor;
        ASSERT_TRUE(std::regex_match(lines[2 * k], range, range_line)) << lines[2 * k];
        ASSERT_TRUE(std::regex_match(lines[2 * k + 1], factor, factor_line)) << lines[2 * k + 1];
        EXPECT_EQ(range[1], std::to_string(k + 1));
        EXPECT_EQ(factor[1], std::to_string(k + 1));
    }
}

// The level is kept in a signed 8-bit integer: 256 becomes 0 and 255 becomes -1, so both act like
// the plain 0 and -3 beside them.
TEST(ProgramFactors, DebugLevelsThatWrapToZeroOrBelowPrintNoFactorLines) {
    for (const char* level : {"0", "256", "255", "-3"}) {
        const ProgramResult run = zomi({"-d", level, reference, coded});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err.find("factor"), std::string::npos) << level << ": " << run.err;
    }
}

TEST(ProgramFactors, BlockAtLeastThePictureSizeHasNoBlocking) {
    // The samples are 256 x 256, so a block of 256 already covers the picture and leaves no block
    // boundary inside it; 1000 checks a block larger than the picture.
    for (const char* block : {"256", "1000"}) {
        const ProgramResult run = zomi({"-d", "1", "-b", block, reference, coded});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("factor3:   0.0000000000, weighted:  0.00000000\n"), std::string::npos) << run.err;
    }
    // A finer grid sees more boundaries, so a different blocking factor.
    const ProgramResult fine = zomi({"-d", "1", "-b", "4", reference, coded});
    const ProgramResult usual = zomi({"-d", "1", reference, coded});
    // Index 2 is the factor3 line, since level 1 prints one line per factor.
    EXPECT_NE(lines_of(fine.err)[2], lines_of(usual.err)[2]);
}

TEST(ProgramFactors, PicturesOfOneAndTwoRowsRunCleanly) {
    TempDir dir;
    struct Case { const char* size; std::string ref, cod; };
    // Sizes 1 and 2 need files of 1 and 4 bytes. The length is passed explicitly for the 2 x 2
    // pictures, so a zero byte could be put among the samples without cutting the string short.
    const Case cases[] = {
        {"1", "\x50", "\x58"},
        {"2", std::string("\x10\xf0\x80\x20", 4), std::string("\x12\xe0\x88\x20", 4)},
    };
    for (const auto& c : cases) {
        write_file(dir.file("ref.raw"), c.ref);
        write_file(dir.file("cod.raw"), c.cod);
        const ProgramResult run = zomi({"-d", "2", "-s", c.size, dir.file("ref.raw"), dir.file("cod.raw")});
        EXPECT_EQ(run.status, 0) << run.err;
        // One character for a blank or a minus sign, then a single digit before the point: the
        // score must stay below 10 in magnitude.
        EXPECT_TRUE(std::regex_match(run.out, std::regex("ZOMI = [ -][0-9]\\.[0-9]{8}\n"))) << run.out;
        EXPECT_FALSE(has_nan_or_inf(run.err + run.out)) << run.err << run.out;
        // The edge factor reads neighbours on four sides, and a picture this small has no interior
        // position, so it must be exactly 0 to the printed digits.
        EXPECT_NE(run.err.find("factor5:   0.0000000000"), std::string::npos) << run.err;
    }
}

TEST(ProgramFactors, PrefixWritesFiveMapsAndReplacesThemOnASecondRun) {
    TempDir dir;
    const std::string prefix = dir.file("maps");
    // A stale, longer file in the way of the third map.
    write_file(prefix + ".factor3", std::string(100000, 'x'));
    // The second pass finds the maps of the first in place and must replace them without an error.
    for (int run_number = 0; run_number < 2; ++run_number) {
        const ProgramResult run = zomi({"-f", prefix, reference, coded});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char* name : factor_names) {
            const std::string path = prefix + "." + name;
            ASSERT_TRUE(file_exists(path)) << path;
            EXPECT_EQ(std::filesystem::file_size(path), 256u * 256u) << path;
        }
    }
    // Each map is stretched over the whole range.
    const std::string map1 = read_file(prefix + ".factor1");
    // The smallest value of a map becomes byte 0 and the largest byte 255, so a map that is not
    // uniform holds both.
    EXPECT_NE(map1.find('\0'), std::string::npos);
    EXPECT_NE(map1.find('\xff'), std::string::npos);
}

TEST(ProgramFactors, EmptyPrefixWritesDotNamesInTheWorkingFolder) {
    TempDir dir;
    RunOptions options;
    // The names looked for have no folder part, so the run is started in the temporary folder to
    // keep its files there.
    options.working_dir = dir.path();
    const ProgramResult run = zomi({"-f", "", reference, coded}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : factor_names) EXPECT_TRUE(file_exists(dir.file(std::string(".") + name))) << name;
}

TEST(ProgramFactors, PrefixInAMissingFolderFailsBeforeWritingAnything) {
    TempDir dir;
    const std::string prefix = dir.file("missing/maps");
    const ProgramResult run = zomi({"-f", prefix, reference, coded});
    EXPECT_EQ(run.status, failed_status);
    // The first map is the one named, and the run ends there: no score is printed and the folder
    // stays empty.
    EXPECT_EQ(run.err, "Error: can't open " + prefix + ".factor1.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ProgramFactors, PrefixTooLongForTheFileNameIsFatal) {
    TempDir dir;
    const std::string prefix = dir.path() + "/" + std::string(1100, 'p');
    const ProgramResult run = zomi({"-d", "2", "-f", prefix, reference, coded});
    EXPECT_EQ(run.status, failed_status);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = lines_of(run.err);
    // Level 2 shows the order of the steps: the range line of factor 1 is printed first, then the
    // name is checked, and the run stops before the factor line.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_TRUE(std::regex_match(lines[0], range_line)) << lines[0];
    EXPECT_EQ(lines[1], "Error: the file name for factor1 is longer than 1023 characters.");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ProgramFactors, ZeroReferenceScoresWithoutNanOrInf) {
    TempDir dir;
    // A reference of zeros has no energy to divide by and no edges, so factors 1, 2 and 5 have to
    // come out as 0 and not as 0 / 0.
    write_file(dir.file("black.raw"), std::string(256 * 256, '\0'));
    const std::string prefix = dir.file("zero");
    const ProgramResult run = zomi({"-d", "2", "-f", prefix, dir.file("black.raw"), coded});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(has_nan_or_inf(run.err + run.out)) << run.err << run.out;
    EXPECT_NE(run.err.find("factor1:   0.0000000000, weighted:  0.00000000\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("factor2:   0.0000000000, weighted:  0.00000000\n"), std::string::npos) << run.err;
    // The minus sign is expected: zero times a negative weight is negative zero, and printf shows
    // its sign.
    EXPECT_NE(run.err.find("factor5:   0.0000000000, weighted: -0.00000000\n"), std::string::npos) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex("ZOMI = [ -]*[0-9]+\\.[0-9]{8}\n"))) << run.out;
    for (const char* name : factor_names) EXPECT_TRUE(file_exists(prefix + "." + name)) << name;
}

TEST(ProgramFactors, IdenticalPicturesWithAPrefixLeaveFiveUniformFiles) {
    TempDir dir;
    const std::string prefix = dir.file("same");
    const ProgramResult run = zomi({"-f", prefix, reference, reference});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ZOMI =  5.79700000\n");
    // A map whose values are all equal has no range to stretch, so it is written as 65536 zero
    // bytes; the files still appear.
    for (const char* name : factor_names) EXPECT_EQ(read_file(prefix + "." + name), std::string(256 * 256, '\0')) << name;
}

}  // namespace
