// Every committed input of the transform's fuzz target, replayed through the same checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "corpus_files.h"
#include "fft_case.h"

namespace {

class FftFuzzInput : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(FftFuzzInput, HoldsEveryCheck) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(run_fft_case(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Committed, FftFuzzInput, ::testing::ValuesIn(corpus_files("fft")),
                         [](const auto& info) { return corpus_test_name(info.param); });

}  // namespace
