// README's library example, built against this build's library and run on a sample pair: it
// prints the program's score line.
#include <string>

#include <gtest/gtest.h>

#include "support/readme_blocks.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The C block of README between the LIBRARY-EXAMPLE markers, without its code fences.
std::string example_source() { return fenced(marked_block(read_file(README_PATH), "LIBRARY-EXAMPLE"), "c"); }

TEST(ReadmeLibraryExample, BuildsAndPrintsTheProgramsScore) {
    const std::string source = example_source();
    ASSERT_FALSE(source.empty()) << "README has no C block between the LIBRARY-EXAMPLE markers";
    TempDir dir;
    write_file(dir.file("score.c"), source);
    const std::string command = std::string(EXAMPLE_CC) + " -std=c99 -Wall -Wextra -Werror -pedantic " +
                                dir.file("score.c") + " -I" + INCLUDE_DIR + " -L" + LIBRARY_DIR + " -lzomi -Wl,-rpath," +
                                LIBRARY_DIR + " -o " + dir.file("score");
    const ProgramResult built = run_program("/bin/sh", {"-c", command});
    ASSERT_EQ(built.status, 0) << built.out << built.err;

    const std::string reference = SAMPLE_DIR "/astronaut.raw";
    const std::string coded = SAMPLE_DIR "/astronaut-q10.raw";
    const ProgramResult example = run_program(dir.file("score"), {reference, coded});
    const ProgramResult program = run_program(ZOMI_PATH, {reference, coded});
    EXPECT_EQ(example.status, 0) << example.err;
    EXPECT_EQ(example.out, program.out);
    EXPECT_EQ(run_program(dir.file("score"), {reference}).status, 2);
}

}  // namespace
