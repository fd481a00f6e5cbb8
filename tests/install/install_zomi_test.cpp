// The program as installed: bin/zomi and its manual page, run and found from the prefix.
#include <gtest/gtest.h>

#include <string>

#include "installed_tree.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;

TEST(InstallProgram, ComponentHoldsTheProgramAndItsManualPage) {
    InstalledTree tree("zomi");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    EXPECT_EQ(tree.listing(), "bin/zomi\nshare/man/man1/zomi.1\n");
}

TEST(InstallProgram, InstalledProgramRunsLikeTheBuiltOne) {
    InstalledTree tree("zomi");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    const std::vector<std::string> args = {"-d", "2", sample_dir + "/astronaut.raw", sample_dir + "/astronaut-q10.raw"};
    const ProgramResult installed = run_program(tree.path("bin/zomi"), args);
    const ProgramResult built = run_program(ZOMI_PATH, args);
    EXPECT_EQ(installed.status, 0) << installed.err;
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the score line.
    EXPECT_EQ(installed.out.rfind("ZOMI = ", 0), 0u) << installed.out;
    EXPECT_EQ(installed.out, built.out);
    // Stderr is compared as well, since the detail that -d asks for is part of what the program
    // reports.
    EXPECT_EQ(installed.err, built.err);

    const ProgramResult usage = run_program(tree.path("bin/zomi"), {});
    // An exit status keeps only eight bits, so 255 is also how a return of -1 would appear.
    EXPECT_EQ(usage.status, 255);
    EXPECT_EQ(usage.out.rfind("Usage:zomi ", 0), 0u) << usage.out;
}

TEST(InstallProgram, ManFindsAndShowsTheInstalledPage) {
    InstalledTree tree("zomi");
    ASSERT_EQ(tree.install_result().status, 0) << tree.install_result().err;
    const std::string manpath = shell_quote(tree.path("share/man"));

    const ProgramResult where = run_shell("man -M " + manpath + " -w zomi");
    EXPECT_EQ(where.status, 0) << where.err;
    // With -w man prints the page's path instead of the page. The exact path shows that it came
    // from this prefix and not from a page elsewhere on the system.
    EXPECT_EQ(where.out, tree.path("share/man/man1/zomi.1") + "\n");

    // The width is fixed so that line breaks don't depend on the terminal the tests run in.
    const ProgramResult page = run_shell("MANWIDTH=80 man -M " + manpath + " --warnings=w zomi");
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("zomi - objective quality score"), std::string::npos) << page.out.substr(0, 400);
}

}  // namespace
