// The command line and the picture files, through the built program.
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string usage =
    "Usage:zomi [-switch <switch value>] <referenceFile> <codedFile>.\n"
    " switch <switch value> :\n"
    "  -d <debug level>\n  -f <prefix>\n  -b <blocksize>\n  -s <picture size>\n"
    " defaults :\n  blocksize=8\n  picture size=256\n";

// A folder with small pictures of several sizes and kinds of bad input.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        write_file(good(), std::string(256 * 256, '\x80'));
        write_file(dir.file("short.raw"), std::string(256 * 256 - 1, '\x80'));
        write_file(dir.file("long.raw"), std::string(256 * 256 + 1, '\x80'));
        write_file(dir.file("tiny.raw"), std::string(4, '\x10'));
        mkdir(dir.file("folder").c_str(), 0755);
        mkfifo(dir.file("fifo").c_str(), 0644);
    }
    std::string good() const { return dir.file("good.raw"); }
    std::string path(const char* name) const { return dir.file(name); }
    TempDir dir;
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

// Runs each case and checks both streams byte for byte and the failed status.
template <std::size_t N>
void expect_failed_runs(const Case (&cases)[N]) {
    for (const auto& c : cases) {
        const ProgramResult r = run_program(ZOMI_PATH, c.args);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, failed_status) << c.what;
    }
}

TEST_F(ProgramTest, BadCommandLinesPrintTheUsageAndFail) {
    const std::string g = good();
    const Case cases[] = {
        {"no arguments", {}, usage, ""},
        {"a lone -", {"-", g, g}, usage, ""},
        {"unknown switch before a good line", {"-x", "1", g, g}, usage, ""},
        {"unknown switch after good switches", {"-d", "1", "-q", g, g}, usage, ""},
        {"value glued to its switch", {"-s256", g, g}, usage, ""},
        {"one operand", {g}, usage, ""},
        {"three operands", {g, g, g}, usage, ""},
        {"switch after the operands", {g, g, "-d", "1"}, usage, ""},
        {"switch without a value", {"-d"}, usage, ""},
        {"line ends among the switches", {"-d", "1", "-b"}, usage, ""},
        {"switch value swallows an operand", {"-f", g, g}, usage, ""},
    };
    expect_failed_runs(cases);
}

TEST_F(ProgramTest, UnworkableSettingsAreRefusedBeforeAnyFileIsOpened) {
    const std::string missing = path("missing.raw");
    const Case cases[] = {
        {"block size 0", {"-b", "0", missing, missing}, "", "Error: invalid block size 0.\n"},
        {"negative block size", {"-b", "-8", missing, missing}, "", "Error: invalid block size -8.\n"},
        {"block size without digits", {"-b", "eight", missing, missing}, "", "Error: invalid block size 0.\n"},
        {"picture size 0", {"-s", "0", missing, missing}, "", "Error: invalid picture size 0.\n"},
        {"negative picture size", {"-s", "-3", missing, missing}, "", "Error: invalid picture size -3.\n"},
        {"smallest size too large", {"-s", "16384", missing, missing}, "",
         "Error: picture size 16384 is too large (at most 16383).\n"},
        {"size beyond the int range saturates", {"-s", "4294967552", missing, missing}, "",
         "Error: picture size 2147483647 is too large (at most 16383).\n"},
        {"size far below the int range", {"-s", "-99999999999", missing, missing}, "",
         "Error: invalid picture size -2147483648.\n"},
    };
    expect_failed_runs(cases);
}

TEST_F(ProgramTest, PictureFileFaultsNameTheFile) {
    const std::string g = good(), missing = path("missing.raw"), other = path("other-missing.raw");
    const Case cases[] = {
        {"missing reference and coded", {missing, other}, "", "Error: can't open " + missing + ".\n"},
        {"missing coded", {g, missing}, "", "Error: can't open " + missing + ".\n"},
        {"reference one byte short", {path("short.raw"), missing}, "",
         "Error: " + path("short.raw") + ": incorrect number of bytes.\n"},
        {"reference one byte long", {path("long.raw"), g}, "",
         "Error: " + path("long.raw") + ": incorrect number of bytes.\n"},
        {"coded one byte short", {g, path("short.raw")}, "",
         "Error: " + path("short.raw") + ": incorrect number of bytes.\n"},
        {"size switch applies to both", {"-s", "2", path("tiny.raw"), g}, "",
         "Error: " + g + ": incorrect number of bytes.\n"},
        {"switch value beginning with -", {"-f", "-d", missing, g}, "", "Error: can't open " + missing + ".\n"},
        {"a FIFO without a writer", {path("fifo"), g}, "", "Error: " + path("fifo") + ": can't seek to end of file.\n"},
        {"a device", {"/dev/null", g}, "", "Error: /dev/null: incorrect number of bytes.\n"},
    };
    expect_failed_runs(cases);
}

TEST_F(ProgramTest, ADirectoryIsRefusedWithAPictureFileMessage) {
    // What seeking to the end of a directory gives depends on the file system; every outcome
    // must end in one of the picture-file messages, never in a score or a hang.
    const std::string folder = path("folder");
    for (const char* size : {"256", "64"}) {
        const ProgramResult r = run_program(ZOMI_PATH, {"-s", size, folder, good()});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, failed_status);
        const bool known = r.err == "Error: " + folder + ": can't seek to end of file.\n" ||
                           r.err == "Error: " + folder + ": incorrect number of bytes.\n" ||
                           r.err == "Error: " + folder + ": read error at 0.\n";
        EXPECT_TRUE(known) << r.err;
    }
}

TEST_F(ProgramTest, AnUnreadablePictureCannotBeOpened) {
    // Run as an unprivileged user (the super-user reads any file), in a folder that user may enter.
    const std::string locked = path("locked.raw");
    write_file(locked, std::string(256 * 256, '\x80'));
    chmod(locked.c_str(), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    RunOptions unprivileged;
    unprivileged.unprivileged = true;
    const ProgramResult r = run_program(ZOMI_PATH, {locked, good()}, unprivileged);
    EXPECT_EQ(r.err, "Error: can't open " + locked + ".\n");
    EXPECT_EQ(r.status, failed_status);
}

}  // namespace
