// Faults met while the program runs: memory, full files and devices, unwritable output.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string reference = SAMPLE_DIR "/astronaut.raw";
const std::string coded = SAMPLE_DIR "/astronaut-q30.raw";

std::string file_size_text(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::to_string(info.st_size) : "missing";
}

TEST(Faults, AScoreThatCannotBeWrittenIsAnError) {
    RunOptions options;
    options.stdout_path = "/dev/full";
    const ProgramResult r = run_program(ZOMI_PATH, {reference, coded}, options);
    EXPECT_EQ(r.err, "Error: standard output: write error.\n");
    EXPECT_EQ(r.status, failed_status);
}

TEST(Faults, AFactorMapThatCannotBeClosedIsAWriteErrorAndEarlierMapsStay) {
    // The third map's name leads to a device that takes the open but refuses the data,
    // which only the close of the buffered file reveals.
    TempDir dir;
    const std::string prefix = dir.file("run");
    ASSERT_EQ(symlink("/dev/full", (prefix + ".factor3").c_str()), 0);
    const ProgramResult r = run_program(ZOMI_PATH, {"-f", prefix, reference, coded});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + prefix + ".factor3: write error.\n");
    EXPECT_EQ(r.status, failed_status);
    EXPECT_EQ(file_size_text(prefix + ".factor1"), "65536");
    EXPECT_EQ(file_size_text(prefix + ".factor2"), "65536");
    EXPECT_FALSE(file_exists(prefix + ".factor4"));
}

TEST(Faults, AFactorMapCutShortByTheFileSizeLimitIsAWriteError) {
    TempDir dir;
    const std::string prefix = dir.file("run");
    RunOptions options;
    // 64 blocks of 512 bytes: half of one 256 x 256 map; the signal is ignored so that the
    // write itself reports the limit.
    options.shell_prefix = {"trap '' XFSZ", "ulimit -f 64"};
    const ProgramResult r = run_program(ZOMI_PATH, {"-f", prefix, reference, coded}, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + prefix + ".factor1: write error.\n");
    EXPECT_EQ(r.status, failed_status);
    EXPECT_FALSE(file_exists(prefix + ".factor2"));
}

TEST(Faults, MemoryThatCannotBeHadEndsTheRunCleanly) {
#if ZOMI_SANITIZED
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    // Two 2048 x 2048 pictures fit in 60 MB of address space; their two planes of doubles do not.
    TempDir dir;
    const std::string big = dir.file("big.raw");
    write_file(big, std::string(2048 * 2048, '\x40'));
    RunOptions options;
    options.shell_prefix = {"ulimit -v 60000"};
    const ProgramResult r = run_program(ZOMI_PATH, {"-s", "2048", big, big}, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: can't allocate memory.\n");
    EXPECT_EQ(r.status, failed_status);
#endif
}

}  // namespace
