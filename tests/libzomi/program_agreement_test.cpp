// The library against the built program on square pictures: the same printed factors, ranges,
// warnings and score to the last digit (the library's numbers formatted as the program prints
// them), and the same bytes as the factor-map files of -f.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "test_pictures.h"

namespace {

struct PairCase {
    std::string name;
    Picture reference;
    Picture coded;
    // Goes to the program as -b and to score_with_maps, so both sides score on the same grid.
    int block_size;
};

// Runs `zomi -d 2 -f PREFIX` on the pair and checks the library's result and maps against it.
void expect_program_agrees(const PairCase& pair) {
    SCOPED_TRACE(pair.name);
    TempDir dir;
    write_picture(pair.reference, dir.file("reference.raw"));
    write_picture(pair.coded, dir.file("coded.raw"));
    const std::string prefix = dir.file("maps");
    // Only one side length is passed, with -s, so the pictures of a pair have to be square.
    const ProgramResult run = run_program(
        ZOMI_PATH, {"-d", "2", "-b", std::to_string(pair.block_size), "-s", std::to_string(pair.reference.width),
                    "-f", prefix, dir.file("reference.raw"), dir.file("coded.raw")});
    // A failed ASSERT leaves this helper but not the test that called it, so the loops there go on
    // with the next pair.
    ASSERT_EQ(run.status, 0) << run.err;

    const FullResult library = score_with_maps(pair.reference.view(), pair.coded.view(), pair.block_size);
    ASSERT_EQ(library.status, ZOMI_OK) << zomi_status_message(library.status);
    // Standard error goes first because it carries the factor lines and warnings, which
    // program_text puts ahead of the score line.
    EXPECT_EQ(program_text(library.result), run.err + run.out);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        const std::string file = prefix + ".factor" + std::to_string(k + 1);
        const std::string bytes(library.map_pictures[k].begin(), library.map_pictures[k].end());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both binary strings.
        EXPECT_TRUE(bytes == read_file(file)) << "map picture of factor " << k + 1 << " differs from " << file;
    }
}

TEST(ProgramAgreement, SamplePairs) {
    const char* const pairs[][2] = {
        {"astronaut", "astronaut-q75"},
        {"astronaut", "astronaut-q30"},
        {"astronaut", "astronaut-q10"},
        {"camera", "camera-q20"},
    };
    for (const auto& pair : pairs) {
        expect_program_agrees({std::string(pair[1]), sample_picture(pair[0]), sample_picture(pair[1]), 8});
    }
}

TEST(ProgramAgreement, SamplePairWithOtherBlockSizes) {
    // The samples are 256 pixels wide, so a block of 300 covers the whole picture and leaves no
    // block boundary inside it.
    for (int block : {4, 16, 300}) {
        expect_program_agrees({"astronaut-q30 -b " + std::to_string(block), sample_picture("astronaut"),
                               sample_picture("astronaut-q30"), block});
    }
}

struct GeneratedCase {
    int side;
    int block_size;
    Coding coding;
};

// Sides: multiples of 8, others, odd and prime; block sizes of the usual grids and odd ones.
const GeneratedCase generated_cases[] = {
    {8, 8, Coding::noise},       {16, 4, Coding::blocks},   {23, 8, Coding::blur},
    {31, 5, Coding::noise},      {37, 8, Coding::blocks},   {50, 8, Coding::shift},
    {64, 8, Coding::blocks},     {64, 16, Coding::noise},   {97, 8, Coding::blur},
    {100, 6, Coding::blocks},    {101, 3, Coding::noise},   {127, 8, Coding::blocks},
    {128, 8, Coding::identical}, {129, 16, Coding::blur},   {200, 8, Coding::noise},
    {256, 8, Coding::blocks},    {257, 8, Coding::shift},   {3, 8, Coding::noise},
    {1, 8, Coding::shift},       {2, 1, Coding::noise},
};

TEST(ProgramAgreement, GeneratedPairsOfManySizesBlockSizesAndCodings) {
    // Seeds follow the order of the table: the third row, side 23, gets seed 3. Inserting a row
    // therefore changes the pictures generated for the rows after it.
    unsigned seed = 1;
    for (const GeneratedCase& c : generated_cases) {
        const Picture reference = make_reference(c.side, c.side, seed);
        // The same block size shapes the coding and the scoring, so the edges left by
        // Coding::blocks fall on the grid that is scored.
        const Picture coded = make_coded(reference, c.coding, c.block_size, seed);
        expect_program_agrees({std::to_string(c.side) + " x " + std::to_string(c.side) + " -b " +
                                   std::to_string(c.block_size) + " " + coding_name(c.coding),
                               reference, coded, c.block_size});
        ++seed;
    }
}

TEST(ProgramAgreement, IdenticalPicturesScoreTheConstantTerm) {
    const Picture reference = make_reference(40, 40, 3);
    const FullResult full = score_with_maps(reference.view(), reference.view(), 8);
    ASSERT_EQ(full.status, ZOMI_OK);
    // Exact equality is meant: with every factor at 0.0 only the constant is left in the score, so
    // there is no rounding to allow for.
    EXPECT_EQ(full.result.score, 5.797);
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) EXPECT_EQ(full.result.factors[k], 0.0) << k;
    EXPECT_EQ(full.result.out_of_range, 0u);
}

}  // namespace
