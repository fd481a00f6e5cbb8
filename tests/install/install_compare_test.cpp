// zomi-compare as installed: bin/zomi-compare and its manual page, run and found from the prefix.
#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;

TEST(InstallCompare, ComponentHoldsTheCommandAndItsManualPage) {
    InstalledTree tree("zomi-compare");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    // The whole listing is compared, so an extra file fails the test just as a missing one does.
    EXPECT_EQ(tree.listing(), "bin/zomi-compare\nshare/man/man1/zomi-compare.1\n");
}

TEST(InstallCompare, InstalledCommandRunsLikeTheBuiltOneAndManShowsItsPage) {
    InstalledTree tree("zomi-compare");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    const std::vector<std::string> args = {"--json", "--size", "256x256", sample_dir + "/camera.raw",
                                           sample_dir + "/camera-q20.raw"};
    const ProgramResult installed = run_program(tree.path("bin/zomi-compare"), args);
    const ProgramResult built = run_program(COMPARE_PATH, args);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("\"score\": "), std::string::npos) << installed.out;
    // Equal output on the same arguments shows that installing changed nothing in what the command
    // reports.
    EXPECT_EQ(installed.out, built.out);

    // The wide MANWIDTH keeps the phrase searched for below on one line, since man wraps text to
    // that width. With --warnings=w the formatter's complaints go to stderr, so an empty stderr
    // means that the page was formatted without any.
    const ProgramResult page =
        run_shell("MANWIDTH=200 man -M " + shell_quote(tree.path("share/man")) + " --warnings=w zomi-compare");
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("zomi-compare - zomi quality score"), std::string::npos) << page.out.substr(0, 400);
}

}  // namespace
