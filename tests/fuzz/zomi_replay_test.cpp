// Every committed input of the program's fuzz target, run through the built program in a folder
// of its own: whatever the command line and the files, the run ends (a CPU-time limit turns a
// hang into a failure), with status 0 and exactly one score line, or with status -1 and either
// the usage text or one closing "Error: " line; never with a signal or another status.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "corpus_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "zomi_input.h"

namespace {

constexpr int failure_status = 255;  // exit status -1 as the shell sees it
const char* const cpu_limit = "ulimit -t 60";
const std::string usage_text =
    "Usage:zomi [-switch <switch value>] <referenceFile> <codedFile>.\n"
    " switch <switch value> :\n"
    "  -d <debug level>\n  -f <prefix>\n  -b <blocksize>\n  -s <picture size>\n"
    " defaults :\n  blocksize=8\n  picture size=256\n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Lines a completed run may write to standard error.
bool is_diagnostic_line(const std::string& line) {
    static const std::regex factor_line(R"(factor[1-5]: +-?[0-9]+\.[0-9]{10}, weighted: +-?[0-9]+\.[0-9]{8})");
    static const std::regex range_line(R"(factor[1-5]: \[-?[0-9]+\.[0-9]{6},-?[0-9]+\.[0-9]{6}\])");
    static const std::regex range_warning(R"(Warning: the weighted factor[1-5] \(-?[0-9]+\.[0-9]{6}\) is out of it design range\.)");
    return std::regex_match(line, factor_line) || std::regex_match(line, range_line) ||
           std::regex_match(line, range_warning);
}

class ZomiFuzzInput : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(ZomiFuzzInput, EndsCleanlyWithOneVerdict) {
    const std::string& bytes = GetParam().bytes;
    const ZomiRun run = decode_zomi_run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    TempDir folder;
    ASSERT_TRUE(lay_out_zomi_run(run, folder.path()));
    std::vector<std::string> args = run.arguments;
    args.insert(args.begin(), ZOMI_PROGRAM);
    RunOptions options;
    options.working_dir = folder.path();
    options.shell_prefix = {cpu_limit};
    const ProgramResult result = run_program(ZOMI_PROGRAM, args, options);

    ASSERT_TRUE(result.status == 0 || result.status == failure_status)
        << "status " << result.status << "\n" << result.err;
    const std::vector<std::string> err = lines_of(result.err);
    if (result.status == 0) {
        EXPECT_TRUE(std::regex_match(result.out, std::regex(R"(ZOMI = +-?[0-9]+\.[0-9]{8}\n)"))) << result.out;
        for (const std::string& line : err) EXPECT_TRUE(is_diagnostic_line(line)) << line;
        return;
    }
    if (result.out == usage_text) {
        EXPECT_EQ(result.err, "");
        return;
    }
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(err.empty());
    const std::string& last = err.back();
    EXPECT_TRUE(last.rfind("Error: ", 0) == 0 && last.back() == '.') << last;
    for (std::size_t i = 0; i + 1 < err.size(); ++i) {
        // Before the closing line: diagnostics, or the transform's own error line.
        const bool transform_line = err[i].rfind("Error: fft", 0) == 0;
        EXPECT_TRUE(is_diagnostic_line(err[i]) || transform_line) << err[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Committed, ZomiFuzzInput, ::testing::ValuesIn(corpus_files("zomi")),
                         [](const auto& info) { return corpus_test_name(info.param); });

}  // namespace
