// Reading the command line into the run settings, in process.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/settings.h"

namespace {

struct DecimalCase {
    const char* text;
    int value;
};

TEST(DecimalValue, ConvertsLikeADecimalReader) {
    const DecimalCase cases[] = {
        {"256", 256},          {"  -3", -3},          {"+7", 7},
        {"12abc", 12},         {"abc", 0},            {"", 0},
        {"-", 0},              {"+", 0},              {"\t\n\v\f\r 5", 5},
        {"0x10", 0},           {"- 5", 0},            {"007", 7},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"4294967552", INT_MAX}, {"-99999999999999999999999999", INT_MIN},
        {"99999999999999999999999999999999999999999999", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << '"' << c.text << '"';
}

// Runs read_command_line on a fresh copy of the default settings.
Operands read_line(std::vector<std::string> words) {
    output_prefix = nullptr;
    debug_level = 0;
    block_size = 8;
    picture_width = picture_height = 256;
    static std::vector<std::string> storage;  // argv strings must outlive the settings that point into them
    storage = std::move(words);
    std::vector<char*> argv;
    for (auto& w : storage) argv.push_back(w.data());
    argv.push_back(nullptr);
    return read_command_line(static_cast<int>(storage.size()), argv.data());
}

TEST(CommandLine, DefaultsWithTwoOperands) {
    const Operands operands = read_line({"zomi", "ref.raw", "coded.raw"});
    EXPECT_STREQ(operands.reference_path, "ref.raw");
    EXPECT_STREQ(operands.coded_path, "coded.raw");
    EXPECT_EQ(output_prefix, nullptr);
    EXPECT_EQ(debug_level, 0);
    EXPECT_EQ(block_size, 8);
    EXPECT_EQ(picture_width, 256);
    EXPECT_EQ(picture_height, 256);
}

TEST(CommandLine, EverySwitchSetsItsSetting) {
    read_line({"zomi", "-b", "16", "-d", "2", "-f", "maps/run1", "-s", "512", "r", "c"});
    EXPECT_EQ(block_size, 16);
    EXPECT_EQ(debug_level, 2);
    EXPECT_STREQ(output_prefix, "maps/run1");
    EXPECT_EQ(picture_width, 512);
    EXPECT_EQ(picture_height, 512);
}

TEST(CommandLine, OnlyTheSecondCharacterSelectsAndTheValueIsTakenAsItIs) {
    const Operands operands = read_line({"zomi", "-bogus", "4", "-fancy", "-d", "-s12", " 3x", "r", "c"});
    EXPECT_EQ(block_size, 4);
    EXPECT_STREQ(output_prefix, "-d");
    EXPECT_EQ(picture_width, 3);
    EXPECT_STREQ(operands.reference_path, "r");
}

TEST(CommandLine, LastValueOfARepeatedSwitchWins) {
    read_line({"zomi", "-b", "4", "-b", "32", "-f", "a", "-f", "", "r", "c"});
    EXPECT_EQ(block_size, 32);
    EXPECT_STREQ(output_prefix, "");
}

TEST(CommandLine, DebugLevelIsTheLowByteReadAsSigned) {
    const DecimalCase cases[] = {{"1", 1}, {"127", 127}, {"128", -128}, {"255", -1}, {"256", 0},
                                 {"257", 1}, {"-1", -1}, {"-129", 127}, {"4294967552", -1}};
    for (const auto& c : cases) {
        read_line({"zomi", "-d", c.text, "r", "c"});
        EXPECT_EQ(debug_level, c.value) << c.text;
    }
}

TEST(CommandLine, SmallestPictureSizesAreAccepted) {
    for (const char* size : {"1", "2", "16383"}) {
        read_line({"zomi", "-s", size, "r", "c"});
        EXPECT_EQ(picture_width, decimal_value(size));
        EXPECT_EQ(picture_height, decimal_value(size));
    }
}

}  // namespace
