// The manual page's EXAMPLES, taken from the formatted page and run as a reader would paste them,
// with the built zomi on the path: the sample score, the factor maps and their stretched views,
// the conversions (which must give README's grey picture), the JPEG round trip and the parallel
// batch whose failures must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "recipe_pictures.h"
#include "shell.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using namespace recipe_pictures;
namespace fs = std::filesystem;

const std::string sample_dir = SAMPLE_DIR;
// Example lines are indented this far in the formatted page; prose is indented less.
const std::string example_indent(14, ' ');
constexpr int xargs_saw_a_failure = 123;

// The example blocks of the EXAMPLES section, in order, each as its lines without the indent.
std::vector<std::vector<std::string>> example_blocks() {
    const ProgramResult page = run_shell("groff -man -Tascii -rLL=3000n -P-cbou " + shell_quote(MANUAL_PAGE));
    if (page.status != 0) throw std::runtime_error("groff failed: " + page.err);
    std::vector<std::vector<std::string>> blocks;
    bool in_examples = false, in_block = false;
    for (const std::string& line : lines_of(page.out)) {
        if (!line.empty() && line[0] != ' ') {
            in_examples = line == "EXAMPLES";
            continue;
        }
        if (!in_examples) continue;
        if (line.rfind(example_indent, 0) == 0) {
            if (!in_block) blocks.emplace_back();
            blocks.back().push_back(line.substr(example_indent.size()));
            in_block = true;
        } else {
            in_block = false;
        }
    }
    return blocks;
}

// The first block with a line that holds `text`; fails the test when there is none.
std::vector<std::string> block_with(const std::string& text) {
    for (const auto& block : example_blocks()) {
        for (const std::string& line : block) {
            if (line.find(text) != std::string::npos) return block;
        }
    }
    ADD_FAILURE() << "the manual page has no example with " << text;
    return {};
}

// A block's commands: a line that ends in a backslash goes on in the next.
std::vector<std::string> commands_of(const std::vector<std::string>& block) {
    std::vector<std::string> commands;
    bool continued = false;
    for (const std::string& line : block) {
        if (continued) commands.back() += "\n" + line;
        else commands.push_back(line);
        continued = !line.empty() && line.back() == '\\';
    }
    return commands;
}

std::string joined(const std::vector<std::string>& block) {
    std::string text;
    for (const std::string& line : block) text += line + "\n";
    return text;
}

// Runs `script` in `dir` with the built zomi first on the path.
ProgramResult run_with_zomi(const std::string& script, const std::string& dir) {
    const std::string zomi_dir = fs::path(ZOMI_PATH).parent_path().string();
    return run_shell("PATH=" + shell_quote(zomi_dir) + ":\"$PATH\"\n" + script, dir);
}

// A folder in which data/ holds the bundled samples, as in the source tree.
void link_samples(const std::string& dir) { fs::create_directory_symlink(sample_dir, dir + "/data"); }

TEST(ManualExamples, TheSampleScoresAsShown) {
    const std::vector<std::string> block = block_with("$ zomi data/astronaut.raw");
    ASSERT_EQ(block.size(), 2u);
    TempDir dir;
    link_samples(dir.path());
    const ProgramResult r = run_with_zomi(block[0].substr(2), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, block[1] + "\n");
}

TEST(ManualExamples, FactorMapsAreKeptAndEveryFileViewIsAStretch) {
    TempDir dir;
    link_samples(dir.path());
    const ProgramResult maps = run_with_zomi(joined(block_with("mkdir -p maps")), dir.path());
    ASSERT_EQ(maps.status, 0) << maps.err;
    for (int k = 1; k <= 5; ++k) EXPECT_TRUE(file_exists(dir.file("maps/q30.factor" + std::to_string(k))));

    const std::string map = read_file(dir.file("maps/q30.factor3"));
    int views = 0;
    for (const std::string& command : commands_of(block_with("-normalize"))) {
        if (command.rfind("display ", 0) == 0) continue;  // needs a screen
        SCOPED_TRACE(command);
        fs::remove(dir.file("factor3.png"));
        const ProgramResult r = run_with_zomi(command, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const ProgramResult decoded = run_shell("pngtopnm factor3.png", dir.path());
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        const GreyPicture view = parse_netpbm(decoded.out);
        ASSERT_EQ(view.pixels.size(), map.size());
        EXPECT_GT(std::count(view.pixels.begin(), view.pixels.end(), '\xff'),
                  std::count(map.begin(), map.end(), '\xff'))
            << "the view is not stretched";
        for (std::size_t i = 0; i < map.size(); ++i) {
            if (map[i] == 0) {
                ASSERT_EQ(view.pixels[i], 0) << "a black pixel of the map is not black in the view: " << i;
            }
        }
        ++views;
    }
    EXPECT_EQ(views, 2);
}

TEST(ManualExamples, ConversionsGiveReadmesGreyPicture) {
    const std::vector<std::string> commands = commands_of(block_with("gray:photo.raw"));
    EXPECT_EQ(commands.size(), 2u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        RecipeFolder folder(false);
        const ProgramResult r = run_with_zomi(command, folder.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read_file(folder.file("photo.raw")) == folder.expected_grey());
    }
}

TEST(ManualExamples, JpegRoundTripScores) {
    TempDir dir;
    write_file(dir.file("ref.raw"), read_file(sample_dir + "/astronaut.raw"));
    const ProgramResult r = run_with_zomi(joined(block_with("cjpeg -grayscale -quality 50")), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("ZOMI = ", 0), 0u) << r.out;
    EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;
}

TEST(ManualExamples, BatchShowsEveryResultAndEndsWithAFailureStatus) {
    TempDir dir;
    write_file(dir.file("ref.raw"), read_file(sample_dir + "/astronaut.raw"));
    fs::create_directory(dir.file("coded"));
    write_file(dir.file("coded/q 30.raw"), read_file(sample_dir + "/astronaut-q30.raw"));
    write_file(dir.file("coded/q10.raw"), read_file(sample_dir + "/astronaut-q10.raw"));
    write_file(dir.file("coded/short.raw"), "too short");

    const ProgramResult batch = run_with_zomi(joined(block_with("xargs")), dir.path());
    EXPECT_EQ(batch.status, xargs_saw_a_failure);
    std::vector<std::string> lines = lines_of(batch.out);
    std::sort(lines.begin(), lines.end());
    const auto score = [&](const std::string& coded) {
        return run_with_zomi("zomi ref.raw " + shell_quote(coded), dir.path()).out;
    };
    const std::vector<std::string> expected = {
        "coded/q 30.raw\t" + lines_of(score("coded/q 30.raw"))[0],
        "coded/q10.raw\t" + lines_of(score("coded/q10.raw"))[0],
        "coded/short.raw\tfailed",
    };
    EXPECT_EQ(lines, expected) << batch.out;
    EXPECT_NE(batch.err.find("Error: coded/short.raw: incorrect number of bytes.\n"), std::string::npos) << batch.err;
}

}  // namespace
