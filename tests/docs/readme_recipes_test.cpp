// README's picture-conversion recipes, run for real on pictures made from the bundled sample:
// every raw picture they make must be a whole 256 x 256 picture of the right content, and every
// PNG they make must decode to exactly the raw picture it came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell.h"
#include "support/temp_dir.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;
const std::string reference_sample = sample_dir + "/astronaut.raw";
const std::string coded_sample = sample_dir + "/astronaut-q30.raw";
constexpr std::size_t picture_bytes = 256 * 256;
// Lossy paths (JPEG coding, resizing) must keep the picture recognisable; a header byte left in
// or a row out of place drops the ratio far below this.
constexpr double lossy_psnr_floor = 35.0;

const std::string begin_marker = "<!-- RECIPES-BEGIN -->";
const std::string end_marker = "<!-- RECIPES-END -->";

// The shell block of README between the recipe markers, without its code fences.
std::string recipe_block() {
    const std::string readme = read_file(README_PATH);
    const std::size_t begin = readme.find(begin_marker);
    const std::size_t end = readme.find(end_marker);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    std::string block;
    std::size_t at = begin + begin_marker.size();
    while (at < end) {
        std::size_t line_end = readme.find('\n', at);
        if (line_end == std::string::npos || line_end > end) line_end = end;
        const std::string line = readme.substr(at, line_end - at);
        if (line.rfind("```", 0) != 0) block += line + "\n";
        at = line_end + 1;
    }
    return block;
}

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

std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// A folder holding what the recipes read: photo.png (512 x 512, colour-typed), photo.jpg
// (256 x 256 grey JPEG) and the five factor maps maps.factor1 ... maps.factor5 of a real run.
class RecipeFolder {
public:
    RecipeFolder() {
        const std::string raw = shell_quote(reference_sample);
        make("rawtopgm 256 256 " + raw + " | pgmtoppm white | pamscale 2 | pnmtopng -force > photo.png");
        make("rawtopgm 256 256 " + raw + " | cjpeg -quality 90 > photo.jpg");
        make(shell_quote(ZOMI_PATH) + " -f maps " + raw + " " + shell_quote(coded_sample) + " > /dev/null");
    }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    void make(const std::string& command) {
        const ProgramResult r = run_shell(command, dir_.path());
        if (r.status != 0) throw std::runtime_error("making a test picture failed: " + command + "\n" + r.err);
    }
    TempDir dir_;
};

// The fixture file that `command` reads, one of `inputs`; empty when it names none.
std::string input_named_in(const std::string& command, const std::set<std::string>& inputs,
                           const std::string& output) {
    for (const std::string& name : inputs) {
        if (name != output && command.find(name) != std::string::npos) return name;
    }
    return {};
}

// Checks a raw picture made by a recipe against the sample it was made from.
void check_raw_output(const RecipeFolder& folder, const std::string& output, const std::string& input) {
    const std::string bytes = read_file(folder.file(output));
    ASSERT_EQ(bytes.size(), picture_bytes) << output << " is not a whole 256 x 256 picture";
    const std::string reference = read_file(reference_sample);
    if (input.rfind("maps.", 0) == 0) {
        EXPECT_EQ(bytes, read_file(folder.file(input)));
    } else {
        EXPECT_GE(psnr(bytes, reference), lossy_psnr_floor) << output << " does not show the picture in " << input;
    }
}

// Checks a PNG made by a recipe: decoded again, it gives exactly the raw picture it came from.
void check_png_output(const RecipeFolder& folder, const std::string& output, const std::string& input) {
    const ProgramResult decoded = run_shell("pngtopnm " + shell_quote(output), folder.path());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const GreyPicture picture = parse_netpbm(decoded.out);
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 256);
    EXPECT_TRUE(picture.pixels == read_file(folder.file(input))) << output << " differs from " << input;
}

TEST(ReadmeRecipes, BlockIsThereAndHoldsCommands) {
    const std::string block = recipe_block();
    ASSERT_FALSE(block.empty()) << "README has no block between " << begin_marker << " and " << end_marker;
    EXPECT_GE(recipe_commands(block).size(), 2u);
}

TEST(ReadmeRecipes, WholeBlockRunsAsWritten) {
    RecipeFolder folder;
    const std::set<std::string> before = entries(folder.path());
    const ProgramResult r = run_shell(recipe_block(), folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(entries(folder.path()).size(), before.size()) << "the recipes made no file";
}

// Each command on its own, in a fresh folder: it must make exactly one file, which is checked
// against the picture it was made from.
TEST(ReadmeRecipes, EachRecipeMakesOneFaithfulPicture) {
    const std::vector<std::string> commands = recipe_commands(recipe_block());
    ASSERT_FALSE(commands.empty());
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        RecipeFolder folder;
        const std::set<std::string> before = entries(folder.path());
        const ProgramResult r = run_shell(command, folder.path());
        ASSERT_EQ(r.status, 0) << r.err;

        std::vector<std::string> made;
        for (const std::string& name : entries(folder.path())) {
            if (before.count(name) == 0) made.push_back(name);
        }
        ASSERT_EQ(made.size(), 1u) << "a recipe must make exactly one new file";
        const std::string& output = made.front();
        const std::string input = input_named_in(command, before, output);
        ASSERT_FALSE(input.empty()) << "the recipe reads none of the test pictures";

        const std::string extension = std::filesystem::path(output).extension();
        if (extension == ".raw") {
            check_raw_output(folder, output, input);
        } else if (extension == ".png") {
            check_png_output(folder, output, input);
        } else {
            ADD_FAILURE() << "unexpected kind of output: " << output;
        }
    }
}

}  // namespace
