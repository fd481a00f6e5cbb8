// README's zomi-compare section kept true: the worked example prints exactly the JSON shown, the
// recipe that spreads a batch with GNU parallel gives the same CSV as one run over the list (run
// with this machine, ":", as its only host), and the recipe that scores a video through a pipe
// from ffmpeg gives the rows of the same video decoded to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "shell.h"
#include "support/readme_blocks.h"
#include "support/temp_dir.h"

namespace {

// A shell prefix that puts the built zomi-compare first on PATH.
std::string with_command_on_path() {
    return "PATH=" + shell_quote(std::filesystem::path(COMPARE_PATH).parent_path().string()) + ":\"$PATH\"; ";
}

TEST(CompareReadme, TheWorkedExamplePrintsTheJsonShown) {
    const std::string block = marked_block(read_file(README_PATH), "COMPARE-EXAMPLE");
    const std::string command = fenced(block, "sh"), json = fenced(block, "json");
    ASSERT_FALSE(command.empty());
    ASSERT_FALSE(json.empty());
    const ProgramResult r = run_shell(with_command_on_path() + command, PROJECT_DIR);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, json);
}

TEST(CompareReadme, TheParallelRecipeGivesTheCsvOfOneRun) {
    ASSERT_EQ(run_shell("command -v parallel").status, 0) << "GNU parallel is missing (scripts/deps.sh installs it)";
    std::string recipe = fenced(marked_block(read_file(README_PATH), "COMPARE-PARALLEL"), "sh");
    ASSERT_FALSE(recipe.empty());
    // This machine only, two slices at a time.
    const std::regex hosts_line("^hosts=.*$", std::regex::multiline);
    ASSERT_TRUE(std::regex_search(recipe, hosts_line)) << recipe;
    recipe = std::regex_replace(recipe, hosts_line, "hosts=2/:");

    // 250 small pairs: three slices of at most 100, and one pair that fails in the second.
    TempDir dir;
    const std::string reference(32 * 32, '\x60');
    write_file(dir.file("ref.pgm"), "P5 32 32 255\n" + reference);
    std::string pairs;
    for (int i = 0; i < 250; ++i) {
        std::string coded = reference;
        for (int p = 0; p < 32 * 32; p += 7 + i % 5) coded[p] = static_cast<char>(0x60 + (i * 13 + p) % 40);
        const std::string name = "coded" + std::to_string(i) + ".pgm";
        write_file(dir.file(name), "P5 32 32 255\n" + coded);
        pairs += "ref.pgm\t" + (i == 150 ? std::string("missing.pgm") : name) + "\n";
    }
    write_file(dir.file("pairs.txt"), pairs);
    const ProgramResult spread = run_shell(with_command_on_path() + "set +e; " + recipe, dir.path());
    EXPECT_EQ(spread.status, 0) << spread.err;  // the status of the last command, awk
    const ProgramResult one = run_shell(with_command_on_path() + "zomi-compare --csv --pairs pairs.txt > one.csv || true", dir.path());
    EXPECT_EQ(one.status, 0);
    const std::string expected = read_file(dir.file("one.csv"));
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 251);
    EXPECT_EQ(read_file(dir.file("scores.csv")), expected);
}

TEST(CompareReadme, ThePipeRecipeScoresTheVideoAsItsDecodedFile) {
    const std::string recipe = fenced(marked_block(read_file(README_PATH), "COMPARE-PIPE"), "sh");
    ASSERT_FALSE(recipe.empty());
    TempDir dir;
    const ProgramResult made = run_shell(
        "ffmpeg -v error -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 6 -pix_fmt yuv420p source.y4m && "
        "ffmpeg -v error -i source.y4m -c:v libx264 -crf 38 coded.mp4 && "
        "ffmpeg -v error -i coded.mp4 -pix_fmt yuv420p decoded.y4m",
        dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramResult piped = run_shell(with_command_on_path() + recipe, dir.path());
    ASSERT_EQ(piped.status, 0) << piped.err;
    const ProgramResult file = run_shell(with_command_on_path() + "zomi-compare --csv source.y4m decoded.y4m", dir.path());
    ASSERT_EQ(file.status, 0) << file.err;
    // The same rows, the coded side named "-" (standard input).
    const std::string expected = std::regex_replace(file.out, std::regex(",decoded\\.y4m,"), ",-,");
    EXPECT_EQ(read_file(dir.file("scores.csv")), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 7);
}

}  // namespace
