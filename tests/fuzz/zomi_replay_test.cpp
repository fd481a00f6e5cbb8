// Every committed input of the program's fuzz target, run through the built program in a folder
// of its own, under the input's file-size limit, and judged by the same checks as in the fuzz
// target (a CPU-time and a wall-clock limit turn a hang into a failure).
#include <gtest/gtest.h>

#include "corpus_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "zomi_input.h"
#include "zomi_outcome.h"

namespace {

const char* const cpu_limit = "ulimit -t 60";
constexpr int wall_limit_ms = 60000;      // a run blocked in an open uses no CPU time
constexpr std::size_t shell_block = 512;  // bytes of the shell's "ulimit -f" unit

class ZomiFuzzInput : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(ZomiFuzzInput, EndsCleanlyWithOneVerdict) {
    const std::string& bytes = GetParam().bytes;
    const ZomiRun run = decode_zomi_run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    TempDir folder;
    ASSERT_TRUE(lay_out_zomi_run(run, folder.path()));
    RunOptions options;
    options.working_dir = folder.path();
    options.shell_prefix = {cpu_limit};
    options.time_limit_ms = wall_limit_ms;
    if (run.file_size_limit > 0)
        options.shell_prefix.push_back("ulimit -f " + std::to_string(run.file_size_limit / shell_block));
    const ZomiFolder before = snapshot_zomi_folder(folder.path());
    const ProgramResult result = run_program(ZOMI_PROGRAM, run.arguments, options);
    EXPECT_EQ(check_zomi_outcome(run, {result.status, result.out, result.err}, folder.path(), before), "");
}

INSTANTIATE_TEST_SUITE_P(Committed, ZomiFuzzInput, ::testing::ValuesIn(corpus_files("zomi")),
                         [](const auto& info) { return corpus_test_name(info.param); });

}  // namespace
