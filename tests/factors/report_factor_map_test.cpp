// The factor-map diagnostics: range, range line, stretch and the written file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/report_factor_map.h"
#include "plane_fixture.h"
#include "program/staged_images.h"
#include "program/settings.h"
#include "support/temp_dir.h"

namespace {

// Sets the two settings the diagnostics read, and puts them back afterwards.
class ReportTest : public testing::Test {
protected:
    // Both settings are globals that outlive a test. The prefix usually points into a string local
    // to the test body, which is gone by now, so it must not stay set for the next test.
    void TearDown() override {
        debug_level = 0;
        output_prefix = nullptr;
    }
    // Runs report_factor_map, publishes what it staged as the run does once its maps are
    // complete, and returns what it printed on standard error.
    std::string report(const char* name, OwnedPlane& map) {
        // The capture spans both calls, so a message printed while publishing would show up in the
        // compared text as well.
        testing::internal::CaptureStderr();
        report_factor_map(name, map.get(), map.width(), map.height());
        publish_staged_images();
        return testing::internal::GetCapturedStderr();
    }
    TempDir dir;
};

std::vector<unsigned char> pixels(Plane picture, int width, int height) {
    std::vector<unsigned char> values;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) values.push_back(byte_row(picture, r)[c]);
    return values;
}

// Converts to unsigned values, so that a byte 0xff compares as 255 even where char is signed.
std::vector<unsigned char> file_bytes(const std::string& path) {
    const std::string bytes = read_file(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A range that started from 0 would report -5 to 0 for the first case and 0 to 7 for the second.
TEST(FactorMapRange, StartsFromTheFirstElement) {
    struct Case { std::vector<double> values; double minimum, maximum; };
    const Case cases[] = {
        {{-5.0, -3.0, -4.0}, -5.0, -3.0},   // all negative: the range never includes 0
        {{3.0, 7.0, 5.0}, 3.0, 7.0},         // all positive
        {{2.0, 2.0, 2.0}, 2.0, 2.0},
        {{0.0, -1.5, 9.25}, -1.5, 9.25},
    };
    for (const auto& c : cases) {
        OwnedPlane map(static_cast<int>(c.values.size()), 1, 8);
        for (size_t j = 0; j < c.values.size(); ++j) map.at(0, static_cast<int>(j)) = c.values[j];
        const MapRange range = factor_map_range(map.get(), map.width(), 1);
        EXPECT_EQ(range.minimum, c.minimum);
        EXPECT_EQ(range.maximum, c.maximum);
    }
}

// The first case has a range of 4 and so 63.75 steps per unit: -1 gives 63.75 and becomes 64, 0
// gives 127.5 and becomes 128, 1 gives 191.25 and becomes 191. In the last case 255 divided by the
// range would be infinite, so the map is treated as uniform.
TEST(StretchFactorMap, MapsTheRangeOntoZeroTo255) {
    struct Case { const char* what; int width, height; std::vector<double> values; std::vector<unsigned char> expected; };
    const Case cases[] = {
        {"-2..2, half steps rounding up", 5, 1, {-2, -1, 0, 1, 2}, {0, 64, 128, 191, 255}},
        {"a single 10.0 among zeros", 3, 2, {0, 0, 0, 0, 10.0, 0}, {0, 0, 0, 0, 255, 0}},
        {"all equal: a picture of 0", 2, 2, {4.5, 4.5, 4.5, 4.5}, {0, 0, 0, 0}},
        {"all zero", 2, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"a range narrower than the smallest normal double", 2, 1, {0.0, 4.9406564584124654e-324}, {0, 0}},
    };
    for (const auto& c : cases) {
        OwnedPlane map(c.width, c.height, 8);
        for (int r = 0; r < c.height; ++r)
            for (int j = 0; j < c.width; ++j) map.at(r, j) = c.values[r * c.width + j];
        const MapRange range = factor_map_range(map.get(), c.width, c.height);
        Plane picture = stretch_factor_map(map.get(), c.width, c.height, range);
        EXPECT_EQ(pixels(picture, c.width, c.height), c.expected) << c.what;
        // The stretched picture is a new plane that belongs to the caller.
        free_plane(picture);
    }
}

TEST_F(ReportTest, RangeLineOnlyAboveDebugLevelOne) {
    OwnedPlane map(3, 3, 8);
    map.at(1, 1) = 10.0;
    struct Case { int level; std::string line; };
    const Case cases[] = {{-1, ""}, {0, ""}, {1, ""}, {2, "factor3: [0.000000,10.000000]\n"},
                          {127, "factor3: [0.000000,10.000000]\n"}};
    for (const auto& c : cases) {
        // The setting is a signed 8-bit value, so 127 is the highest level it can hold.
        debug_level = static_cast<std::int8_t>(c.level);
        EXPECT_EQ(report("factor3", map), c.line) << "debug level " << c.level;
    }
}

TEST_F(ReportTest, WritesTheStretchedMapUnderThePrefix) {
    OwnedPlane map(3, 2, 8);
    map.at(1, 1) = 10.0;
    const std::string prefix = dir.file("run1");
    output_prefix = prefix.c_str();
    debug_level = 2;
    EXPECT_EQ(report("factor4", map), "factor4: [0.000000,10.000000]\n");
    // Bytes are stored row by row: row 1, column 1 of a picture 3 wide is byte 4.
    EXPECT_EQ(file_bytes(prefix + ".factor4"), (std::vector<unsigned char>{0, 0, 0, 0, 255, 0}));
    // The map itself is left as it was.
    EXPECT_EQ(map.at(1, 1), 10.0);
    EXPECT_EQ(map.at(0, 0), 0.0);
}

TEST_F(ReportTest, NoPrefixWritesNothing) {
    OwnedPlane map(2, 2, 8);
    map.at(0, 1) = 1.0;
    debug_level = 2;
    EXPECT_EQ(report("factor1", map), "factor1: [0.000000,1.000000]\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // Looks in the working folder too, where a missing prefix taken for an empty one would have
    // put the file.
    EXPECT_FALSE(file_exists(".factor1"));
}

TEST_F(ReportTest, UniformMapIsWrittenAsZeros) {
    OwnedPlane map(4, 1, 8);
    fill(map, 3.25);
    const std::string prefix = dir.file("flat");
    output_prefix = prefix.c_str();
    report("factor2", map);
    EXPECT_EQ(file_bytes(prefix + ".factor2"), std::vector<unsigned char>(4, 0));
}

// The file name buffer holds 1024 characters with its terminating zero.
std::string prefix_with_name_length(const std::string& folder, size_t name_length) {
    // "./" components keep the path valid however long it gets.
    std::string prefix = folder + "/";
    // The suffix is 9 characters. For a folder of 20 and a target of 1023, the prefix grows from
    // 21 to 1013 in steps of two, one q makes 1014, and the final p plus ".factor1" brings the
    // name to 1023. The folder path must be well below the target, which the callers assert
    // through the resulting length.
    const size_t suffix = std::string("p.factor1").size();
    while (prefix.size() + 2 + suffix <= name_length) prefix += "./";
    while (prefix.size() + suffix < name_length) prefix += "q";
    return prefix + "p";
}

TEST_F(ReportTest, LongestFileNameThatFitsIsWritten) {
    OwnedPlane map(2, 1, 8);
    map.at(0, 1) = 1.0;
    const std::string prefix = prefix_with_name_length(dir.path(), 1023);
    // Checks the helper first, so that a wrong length is not mistaken for a failure of the code
    // under test.
    ASSERT_EQ(prefix.size() + std::string(".factor1").size(), 1023u);
    output_prefix = prefix.c_str();
    report("factor1", map);
    EXPECT_EQ(file_bytes(prefix + ".factor1"), (std::vector<unsigned char>{0, 255}));
}

TEST_F(ReportTest, FileNameThatDoesNotFitIsFatalBeforeAnythingIsOpened) {
    OwnedPlane map(2, 1, 8);
    const std::string prefix = prefix_with_name_length(dir.path(), 1024);
    ASSERT_EQ(prefix.size() + std::string(".factor1").size(), 1024u);
    output_prefix = prefix.c_str();
    // The call exits the process, so it runs in a child process and the test goes on afterwards.
    // The pattern is anchored at both ends: with the debug level at 0 the error is the only
    // output.
    EXPECT_EXIT(report_factor_map("factor1", map.get(), 2, 1), testing::ExitedWithCode(255),
                "^Error: the file name for factor1 is longer than 1023 characters\\.\n$");
    // A name of 1024 characters cut to fit the buffer would keep 1023 of them; no file may appear
    // under that shortened name.
    std::string cut = prefix + ".factor1";
    cut.resize(1023);
    EXPECT_FALSE(file_exists(cut));
}

}  // namespace
