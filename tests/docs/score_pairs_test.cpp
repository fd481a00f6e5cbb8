// scripts/score_pairs.sh, README's way of scoring many pairs: one line per pair in the table's
// order with the pair's own result, names with spaces and leading dashes, failures that stay
// visible in the output and in the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;
const std::string zomi = ZOMI_PATH;
// Exit statuses expected of the script: 1 when a pair in the table fails, 2 when the table is
// missing or not named at all.
constexpr int some_failed = 1;
constexpr int bad_command_line = 2;

// Both names are relative to the PairFolder and are written into the table as they stand; the
// script must repeat them unchanged in its output.
struct Pair {
    std::string reference;
    std::string coded;
};

// A folder with the samples copied under awkward names, and a table of pairs in it.
class PairFolder {
public:
    // The new names hold the awkward cases: spaces inside a name, and a leading dash that could be
    // taken for a switch. The camera pair keeps its plain names.
    PairFolder() {
        copy("astronaut.raw", "astronaut reference.raw");
        copy("astronaut-q30.raw", "coded at q30.raw");
        copy("astronaut-q10.raw", "-q10 coded.raw");
        copy("camera.raw", "camera.raw");
        copy("camera-q20.raw", "camera-q20.raw");
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }
    // The text is stored exactly as given, so that a test can leave out the final newline or the
    // tab.
    void write_table(const std::string& text) const { write_file(file("pairs.tsv"), text); }

private:
    void copy(const std::string& sample, const std::string& name) {
        write_file(file(name), read_file(sample_dir + "/" + sample));
    }
    TempDir dir_;
};

// The script runs with the folder as its working directory, which lets the table and the names in
// it be relative. Settings go in through the environment, and `args` follow the script's path,
// table first and switches after it.
ProgramResult score_pairs(const PairFolder& folder, const std::vector<std::string>& args) {
    RunOptions options;
    options.working_dir = folder.path();
    options.environment = {"ZOMI=" + zomi, "JOBS=3"};
    std::vector<std::string> all = {SCORE_PAIRS_SCRIPT};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("/bin/bash", all, options);
}

// What zomi itself prints on standard output for one pair (the reference given as ./name).
std::string direct_score(const PairFolder& folder, const Pair& pair, const std::vector<std::string>& switches = {}) {
    RunOptions options;
    options.working_dir = folder.path();
    std::vector<std::string> args = switches;
    // The "./" keeps a reference such as "-q10 coded.raw" from beginning with a dash. The coded
    // name is passed bare, as it comes after the reference.
    args.push_back("./" + pair.reference);
    args.push_back(pair.coded);
    const ProgramResult r = run_program(zomi, args, options);
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the first line is the score to compare. Without a newline, find() gives npos and
    // substr() returns the whole output.
    return r.out.substr(0, r.out.find('\n'));
}

TEST(ScorePairs, OneBadPairFailsTheRunAndKeepsEveryOtherResultOnItsLine) {
    PairFolder folder;
    const std::vector<Pair> good = {
        {"astronaut reference.raw", "coded at q30.raw"},
        {"astronaut reference.raw", "-q10 coded.raw"},
        {"camera.raw", "camera-q20.raw"},
    };
    // The two odd pairs fail in different ways to be odd: the first names a coded file that does
    // not exist and must fail, while the second puts the dashed name in the reference's place and
    // must still be scored.
    const Pair missing = {"astronaut reference.raw", "not there.raw"};
    const Pair dashed_reference = {"-q10 coded.raw", "astronaut reference.raw"};
    // Seven table lines give five output lines, since the heading that starts with # and the empty
    // line are not pairs. The bad pair stands second, so three results must still appear after it.
    folder.write_table("# reference\tcoded\n" + good[0].reference + "\t" + good[0].coded + "\n\n" +
                       missing.reference + "\t" + missing.coded + "\n" + good[1].reference + "\t" + good[1].coded +
                       "\n" + dashed_reference.reference + "\t" + dashed_reference.coded + "\n" + good[2].reference +
                       "\t" + good[2].coded);  // the last line without its newline

    const ProgramResult r = score_pairs(folder, {"pairs.tsv"});
    EXPECT_EQ(r.status, some_failed);
    const std::vector<std::string> lines = lines_of(r.out);
    // This has to be an ASSERT: the checks below index lines[0] to lines[4].
    ASSERT_EQ(lines.size(), 5u) << r.out;
    const auto tag = [](const Pair& p) { return p.reference + "\t" + p.coded + "\t"; };
    EXPECT_EQ(lines[0], tag(good[0]) + direct_score(folder, good[0]));
    // For a failed pair the error message stands on standard output where the score would be, so
    // line numbers still match the pairs.
    EXPECT_EQ(lines[1], tag(missing) + "Error: can't open not there.raw.");
    EXPECT_EQ(lines[2], tag(good[1]) + direct_score(folder, good[1]));
    EXPECT_EQ(lines[3], tag(dashed_reference) + direct_score(folder, dashed_reference));
    EXPECT_EQ(lines[4], tag(good[2]) + direct_score(folder, good[2]));

    // Warnings stay on standard error, each after its own pair; the count of failures closes it.
    EXPECT_NE(r.err.find(tag(good[1]) + "Warning: the weighted factor3 "), std::string::npos) << r.err;
    // The first pair must have no warning under its name, which shows that the warning found above
    // is tied to the right pair.
    EXPECT_EQ(r.err.find(tag(good[0]) + "Warning:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("score_pairs.sh: 1 of 5 pairs failed\n"), std::string::npos) << r.err;
}

TEST(ScorePairs, EveryPairScoredGivesStatusZeroAndSwitchesReachEveryRun) {
    PairFolder folder;
    const std::vector<Pair> pairs = {
        {"astronaut reference.raw", "coded at q30.raw"},
        {"camera.raw", "camera-q20.raw"},
    };
    folder.write_table(pairs[0].reference + "\t" + pairs[0].coded + "\n" + pairs[1].reference + "\t" +
                       pairs[1].coded + "\n");
    // The same switches go to the script, after the table's name, and to the direct runs that
    // supply the expected scores.
    const std::vector<std::string> switches = {"-b", "16"};
    std::vector<std::string> args = {"pairs.tsv"};
    args.insert(args.end(), switches.begin(), switches.end());
    const ProgramResult r = score_pairs(folder, args);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(lines_of(r.out).size(), pairs.size()) << r.out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string expected = direct_score(folder, pairs[i], switches);
        // Guards the check that follows: if "-b 16" left the score as it was, a script that
        // dropped the switches would pass too.
        EXPECT_NE(expected, direct_score(folder, pairs[i])) << "the switch does not change this pair's score";
        EXPECT_EQ(lines_of(r.out)[i], pairs[i].reference + "\t" + pairs[i].coded + "\t" + expected);
    }
}

TEST(ScorePairs, LinesThatAreNotPairsAndMissingTablesAreFailures) {
    PairFolder folder;
    // The names are separated by a space instead of a tab. Such a line is echoed whole with the
    // reason after it and counts as a failed pair, hence status 1 and not 2.
    folder.write_table("camera.raw camera-q20.raw\n");
    const ProgramResult no_tab = score_pairs(folder, {"pairs.tsv"});
    EXPECT_EQ(no_tab.status, some_failed);
    EXPECT_EQ(no_tab.out, "camera.raw camera-q20.raw\tnot a pair: no tab between the reference and the coded path\n");

    EXPECT_EQ(score_pairs(folder, {"no such table.tsv"}).status, bad_command_line);
    EXPECT_EQ(score_pairs(folder, {}).status, bad_command_line);
}

}  // namespace
