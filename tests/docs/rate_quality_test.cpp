// The rate-quality example: its script runs, makes the table and the plot, and the committed
// table is what it makes today. The rows of the bundled coded samples score as those samples do.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell.h"
#include "support/temp_dir.h"

namespace {

const std::string example_dir = EXAMPLE_DIR;
const std::string sample_dir = SAMPLE_DIR;
// Being a double, it keeps the bits-per-pixel check in floating point: 8192 bytes give 8.0 * 8192
// / 65536 = 1.0.
constexpr double pixels = 256.0 * 256.0;

// The score stays text so that it can be compared digit for digit with what the program prints,
// with no rounding or tolerance.
struct Row {
    int quality = 0;
    long bytes = 0;
    double bits_per_pixel = 0.0;
    std::string score;
};

// The table's data rows; the header line starts with '#'.
std::vector<Row> parse_table(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Row row;
        fields >> row.quality >> row.bytes >> row.bits_per_pixel >> row.score;
        // A row with fewer than four fields, or a non-number in the first three, sets the fail
        // state. Reaching the end of the line while reading the score sets only the end-of-file
        // state, so a complete row passes.
        if (!fields) throw std::runtime_error("bad table row: " + line);
        rows.push_back(row);
    }
    return rows;
}

// The number of a score line "ZOMI =  S\n", as printed.
std::string score_text(const std::string& line) {
    // A malformed line comes back as a descriptive text instead of an exception, so the caller's
    // comparison fails and shows the line.
    const std::string lead = "ZOMI =";
    if (line.rfind(lead, 0) != 0) return "not a score line: " + line;
    const std::size_t begin = line.find_first_not_of(' ', lead.size());
    const std::size_t end = line.find('\n');
    if (begin == std::string::npos || end == std::string::npos || end < begin) return "not a score line: " + line;
    return line.substr(begin, end - begin);
}

// The script runs once for the whole suite, and the tests only read its folder and result, so they
// can run in any order.
class RateQualityExample : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out = std::make_unique<TempDir>();
        run = run_shell(shell_quote(example_dir + "/rate_quality.sh") + " " + shell_quote(ZOMI_PATH) + " " +
                        shell_quote(out->path()));
    }
    static void TearDownTestSuite() { out.reset(); }
    // A fatal failure here keeps the test body from running, so no test reads output of a script
    // that failed.
    void SetUp() override { ASSERT_EQ(run.status, 0) << run.out << run.err; }

    static std::unique_ptr<TempDir> out;
    static ProgramResult run;
};
std::unique_ptr<TempDir> RateQualityExample::out;
ProgramResult RateQualityExample::run;

TEST_F(RateQualityExample, CommittedTableIsWhatTheScriptMakes) {
    EXPECT_EQ(read_file(out->file("rate_quality.tsv")), read_file(example_dir + "/rate_quality.tsv"))
        << "run examples/rate_quality/rate_quality.sh and commit its table and plot";
}

TEST_F(RateQualityExample, WritesAPlot) {
    const std::string plot = read_file(out->file("rate_quality.png"));
    ASSERT_GT(plot.size(), 1000u);
    EXPECT_EQ(plot.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(RateQualityExample, TableRowsAreConsistent) {
    const std::vector<Row> rows = parse_table(read_file(out->file("rate_quality.tsv")));
    ASSERT_EQ(rows.size(), 19u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("quality " + std::to_string(rows[i].quality));
        EXPECT_EQ(rows[i].quality, 5 * static_cast<int>(i + 1));
        // The tolerance is half a unit of the fourth decimal, which admits a value rounded to four
        // places.
        EXPECT_NEAR(rows[i].bits_per_pixel, 8.0 * rows[i].bytes / pixels, 0.00005);
        if (i > 0) {
            EXPECT_GT(rows[i].bytes, rows[i - 1].bytes);
        }
    }
}

// The bundled samples were made the same way, so their rows must score exactly as they do.
TEST_F(RateQualityExample, SampleRowsScoreAsTheBundledSamples) {
    const std::vector<Row> rows = parse_table(read_file(out->file("rate_quality.tsv")));
    for (int quality : {10, 30, 75}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const ProgramResult sample = run_program(ZOMI_PATH, {sample_dir + "/astronaut.raw",
                                                             sample_dir + "/astronaut-q" + std::to_string(quality) + ".raw"});
        ASSERT_EQ(sample.status, 0) << sample.err;
        // Rows start at quality 5 and rise by 5, so 10, 30 and 75 are at indexes 1, 5 and 14.
        // TableRowsAreConsistent checks that spacing; a change of step must change this formula
        // too.
        const std::size_t row = static_cast<std::size_t>(quality / 5 - 1);
        ASSERT_LT(row, rows.size());
        EXPECT_EQ(score_text(sample.out), rows[row].score);
    }
}

}  // namespace
