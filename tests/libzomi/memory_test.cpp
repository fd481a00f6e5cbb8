// A C program on the library in a child process. Memory that cannot be had: the call returns
// ZOMI_NO_MEMORY, nothing is printed, the process goes on and (in the sanitizer build, whose
// leak checker runs at its exit) nothing leaks. Status values of any int have a sentence.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

namespace {

// Standard error without the sanitizer's own notes of the allocations it refused.
std::string without_allocator_warnings(const std::string& text) {
    static const std::regex note("==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n");
    return std::regex_replace(text, note, "");
}

TEST(Memory, APlaneThatCannotBeAllocatedIsAStatus) {
    constexpr int side = 2048;
    TempDir dir;
    const Picture reference = make_reference(side, side, 1);
    const Picture coded = make_coded(reference, Coding::noise, 8, 1);
    write_picture(reference, dir.file("reference.raw"));
    write_picture(coded, dir.file("coded.raw"));

    RunOptions options;
#if ZOMI_SANITIZED
    // The sanitizer's allocator refuses blocks above 16 MB: the pictures (4 MB each) and the row
    // tables fit, a plane of doubles (32 MB) does not.
    options.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=16:detect_leaks=1"};
#else
    // Two 2048 x 2048 pictures fit in 60 MB of address space; the planes of doubles do not.
    options.shell_prefix = {"ulimit -v 60000"};
#endif
    const std::string side_text = std::to_string(side);
    const ProgramResult run = run_program(
        SCORE_PROBE_PATH, {side_text, side_text, "8", dir.file("reference.raw"), dir.file("coded.raw")}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "status 4: can't allocate memory\n");
    EXPECT_EQ(without_allocator_warnings(run.err), "");
}

// From C++ on the static archive, whose unwinding once crashed: the one-shot call and an
// engine's call both come back with the status when the address space runs out.
TEST(Memory, TheStaticLibraryInACxxProgramReturnsTheStatus) {
    RunOptions options;
    options.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"};
    const ProgramResult run = run_program(STATIC_PROBE_PATH, {"2048", "limit"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "zomi_score: 4 can't allocate memory\nzomi_engine_score: 4 can't allocate memory\n");
    const ProgramResult free_run = run_program(STATIC_PROBE_PATH, {"64", "nolimit"});
    EXPECT_EQ(free_run.out, "zomi_score: 0 success\nzomi_engine_score: 0 success\n") << free_run.err;
}

TEST(Memory, TheProbeScoresWhenMemoryIsThere) {
    TempDir dir;
    write_picture(sample_picture("astronaut"), dir.file("reference.raw"));
    write_picture(sample_picture("astronaut-q30"), dir.file("coded.raw"));
    const ProgramResult probe =
        run_program(SCORE_PROBE_PATH, {"256", "256", "8", dir.file("reference.raw"), dir.file("coded.raw")});
    const ProgramResult program = run_program(ZOMI_PATH, {"-d", "1", dir.file("reference.raw"), dir.file("coded.raw")});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, program.err + program.out);
}

TEST(Memory, AnyIntPassedFromCHasASentence) {
    const ProgramResult run = run_program(SCORE_PROBE_PATH, {"--messages"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "-1: unknown status\n0: success\n5: the frequency transform failed\n8: unknown status\n"
              "99: unknown status\n");
}

}  // namespace
