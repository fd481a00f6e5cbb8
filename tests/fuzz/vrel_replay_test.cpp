// Every committed input of the loader's fuzz target, replayed through the same checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "corpus_files.h"
#include "vrel_case.h"

namespace {

class VrelFuzzInput : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(VrelFuzzInput, HoldsEveryCheck) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(run_vrel_case(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Committed, VrelFuzzInput, ::testing::ValuesIn(corpus_files("vrel")),
                         [](const auto& info) { return corpus_test_name(info.param); });

}  // namespace
