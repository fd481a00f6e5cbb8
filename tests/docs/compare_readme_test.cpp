// README's zomi-compare section kept true: the worked example prints exactly the JSON shown, and
// the recipe that spreads a batch with GNU parallel gives the same CSV as one run over the list
// (run with this machine, ":", as its only host).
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

}  // namespace
