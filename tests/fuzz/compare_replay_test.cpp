// Every committed input of zomi-compare's fuzz target, replayed through the same checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "compare_case.h"
#include "corpus_files.h"

namespace {

class CompareFuzzInput : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CompareFuzzInput, HoldsEveryCheck) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(run_compare_case(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Committed, CompareFuzzInput, ::testing::ValuesIn(corpus_files("compare")),
                         [](const auto& info) { return corpus_test_name(info.param); });

}  // namespace
