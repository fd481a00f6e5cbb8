// README's picture-conversion recipes, run for real on one colour JPEG made from the bundled
// samples (and on its lossless PNG): every conversion must give the same bytes, namely the grey
// formula README names (0.299 R + 0.587 G + 0.114 B of the 8-bit RGB picture, rounded, halves up)
// on the 256 x 256 square at offset 0; every PNG made from a raw picture must decode to it
// unchanged, and every view of a factor map must be a brightening, order-keeping stretch of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recipe_pictures.h"
#include "shell.h"
#include "support/readme_blocks.h"
#include "support/temp_dir.h"

namespace {

using namespace recipe_pictures;

// The shell block of README between the recipe markers, without its code fences.
std::string recipe_block() { return without_fences(marked_block(read_file(README_PATH), "RECIPES")); }

// The block's command lines: comments and blank lines dropped, backslash continuations joined.
std::vector<std::string> recipe_commands(const std::string& block) {
    std::vector<std::string> commands;
    std::string pending;
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t line_end = block.find('\n', at);
        if (line_end == std::string::npos) line_end = block.size();
        std::string line = block.substr(at, line_end - at);
        at = line_end + 1;
        if (pending.empty() && (line.find_first_not_of(" \t") == std::string::npos ||
                                line[line.find_first_not_of(" \t")] == '#')) {
            continue;
        }
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        commands.push_back(pending + line);
        pending.clear();
    }
    return commands;
}

// The file a command writes: its last word, without an ImageMagick "gray:" coder prefix.
std::string output_of(const std::string& command) {
    const std::size_t last_space = command.find_last_of(' ');
    std::string word = command.substr(last_space == std::string::npos ? 0 : last_space + 1);
    const std::string coder = "gray:";
    if (word.rfind(coder, 0) == 0) word = word.substr(coder.size());
    return word;
}

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// The fixture file that `command` reads; empty when it names none.
std::string input_named_in(const std::string& command, const std::set<std::string>& inputs,
                           const std::string& output) {
    for (const std::string& name : inputs) {
        if (name != output && command.find(name) != std::string::npos) return name;
    }
    return {};
}

// A view of a factor map: the same size, each map value shown as one brightness, brighter for
// brighter map values, and brighter on the whole than the map itself.
void check_stretched_view(const std::string& view, const std::string& map) {
    ASSERT_EQ(view.size(), map.size());
    std::map<unsigned char, unsigned char> shown_as;
    double map_sum = 0.0, view_sum = 0.0;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto value = static_cast<unsigned char>(map[i]);
        const auto shown = static_cast<unsigned char>(view[i]);
        const auto [entry, fresh] = shown_as.emplace(value, shown);
        ASSERT_TRUE(fresh || entry->second == shown) << "map value " << int(value) << " shown two ways";
        map_sum += value;
        view_sum += shown;
    }
    int previous = -1;
    for (const auto& [value, shown] : shown_as) {
        EXPECT_GE(int(shown), previous) << "map value " << int(value) << " shown darker than a smaller one";
        previous = shown;
    }
    EXPECT_GT(view_sum, map_sum) << "the view is not brighter than the map";
}

TEST(ReadmeRecipes, BlockIsThereAndHoldsCommands) {
    const std::string block = recipe_block();
    ASSERT_FALSE(block.empty()) << "README has no block RECIPES";
    EXPECT_GE(recipe_commands(block).size(), 2u);
}

TEST(ReadmeRecipes, WholeBlockRunsAsWritten) {
    RecipeFolder folder(false);
    const std::set<std::string> before = entries(folder.path());
    const ProgramResult r = run_shell(recipe_block(), folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(entries(folder.path()).size(), before.size()) << "the recipes made no file";
}

// The fixture must be able to tell recipes apart: conversions that README warns against give
// other pictures than the named formula.
TEST(ReadmeRecipes, TestPictureTellsOtherConversionsApart) {
    RecipeFolder folder(false);
    EXPECT_EQ(folder.decoded_photo().width, photo_width);
    const char* other_conversions[] = {
        "djpeg -grayscale -pnm photo.jpg | pamcut -width 256 -height 256 | tail -c 65536 > other.raw",
        "convert photo.jpg -crop 256x256+0+0 +repage -colorspace Gray -depth 8 gray:other.raw",
        "convert photo.jpg -resize '256x256!' -channel R -fx "
        "'floor((299*round(255*r) + 587*round(255*g) + 114*round(255*b) + 500) / 1000) / 255' "
        "-separate -depth 8 gray:other.raw",
    };
    for (const char* command : other_conversions) {
        SCOPED_TRACE(command);
        run_or_throw(command, folder.path());
        const std::string other = read_file(folder.file("other.raw"));
        ASSERT_EQ(other.size(), picture_bytes);
        EXPECT_NE(other, folder.expected_grey());
    }
}

// Each command on its own, in a fresh folder: it must make its one output file, which is checked
// against the picture it was made from. Every conversion gives exactly the formula's picture, so
// no two of them disagree.
TEST(ReadmeRecipes, EveryConversionGivesTheSameBytesAndEveryViewIsFaithful) {
    const std::vector<std::string> commands = recipe_commands(recipe_block());
    ASSERT_FALSE(commands.empty());
    std::set<std::string> converted_from;
    int conversions = 0;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::string output = output_of(command);
        RecipeFolder folder(output != "photo.raw");
        const std::set<std::string> before = entries(folder.path());
        const ProgramResult r = run_shell(command, folder.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "a recipe should run quietly";

        std::set<std::string> after = entries(folder.path());
        for (const std::string& name : before) after.erase(name);
        if (before.count(output) == 0) {
            EXPECT_EQ(after, std::set<std::string>{output}) << "a recipe must make exactly its output file";
        } else {
            EXPECT_TRUE(after.empty()) << "a recipe must make exactly its output file";
        }
        ASSERT_TRUE(file_exists(folder.file(output))) << output << " was not made";
        const std::string input = input_named_in(command, before, output);
        ASSERT_FALSE(input.empty()) << "the recipe reads none of the test pictures";

        const std::string extension = std::filesystem::path(output).extension();
        if (extension == ".raw") {
            const std::string bytes = read_file(folder.file(output));
            ASSERT_EQ(bytes.size(), picture_bytes) << output << " is not a whole 256 x 256 picture";
            EXPECT_TRUE(bytes == folder.expected_grey()) << output << " from " << input
                                                          << " is not the named grey formula's picture";
            converted_from.insert(input);
            ++conversions;
        } else if (extension == ".png") {
            const ProgramResult decoded = run_shell("pngtopnm " + shell_quote(output), folder.path());
            ASSERT_EQ(decoded.status, 0) << decoded.err;
            const GreyPicture picture = parse_netpbm(decoded.out);
            EXPECT_EQ(picture.width, side);
            EXPECT_EQ(picture.height, side);
            const std::string source = read_file(folder.file(input));
            if (input.rfind("maps.", 0) == 0) {
                check_stretched_view(picture.pixels, source);
            } else {
                EXPECT_TRUE(picture.pixels == source) << output << " differs from " << input;
            }
        } else {
            ADD_FAILURE() << "unexpected kind of output: " << output;
        }
    }
    // At least ImageMagick and ffmpeg, from the JPEG and from the lossless picture.
    EXPECT_GE(conversions, 3);
    EXPECT_EQ(converted_from, (std::set<std::string>{"photo.jpg", "photo.png"}));
}

}  // namespace
