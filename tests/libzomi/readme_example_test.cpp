// README's library example, built against this build's library and run on a sample pair: it
// prints the program's score line.
#include <string>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string begin_marker = "<!-- LIBRARY-EXAMPLE-BEGIN -->";
const std::string end_marker = "<!-- LIBRARY-EXAMPLE-END -->";

// The C block of README between the markers, without its code fences.
std::string example_source() {
    const std::string readme = read_file(README_PATH);
    const std::size_t begin = readme.find(begin_marker);
    const std::size_t end = readme.find(end_marker);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    const std::string block = readme.substr(begin + begin_marker.size(), end - begin - begin_marker.size());
    const std::size_t code = block.find("```c\n");
    const std::size_t fence = block.rfind("```");
    if (code == std::string::npos || fence <= code) return {};
    return block.substr(code + 5, fence - code - 5);
}

TEST(ReadmeLibraryExample, BuildsAndPrintsTheProgramsScore) {
    const std::string source = example_source();
    ASSERT_FALSE(source.empty()) << "README has no C block between " << begin_marker << " and " << end_marker;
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
