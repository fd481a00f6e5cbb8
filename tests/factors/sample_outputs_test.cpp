// The bundled sample pairs: agreement with independently computed outputs, and golden outputs
// that pin every printed digit.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

const std::string sample_dir = SAMPLE_DIR;
const std::string test_dir = FACTOR_TEST_DIR;

// Base names without folder or extension; the coded name also selects the expected and golden
// files of the pair.
struct SamplePair {
    const char* reference;
    const char* coded;
};
// The order matters: the score test takes the first three entries as falling quality of the same
// picture.
const SamplePair sample_pairs[] = {
    {"astronaut", "astronaut-q75"},
    {"astronaut", "astronaut-q30"},
    {"astronaut", "astronaut-q10"},
    {"camera", "camera-q20"},
};

// What `zomi -d 2` prints for a pair: standard error, then the score line.
std::string debug_output(const SamplePair& pair) {
    const ProgramResult run = run_program(ZOMI_PATH, {"-d", "2", sample_dir + "/" + pair.reference + ".raw",
                                                      sample_dir + "/" + pair.coded + ".raw"});
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(run.status, 0) << run.err;
    return run.err + run.out;
}

// Splits a line into its words and its decimal numbers, in order.
std::vector<std::string> tokens_of(const std::string& line) {
    // Alternatives are tried from left to right: a full decimal first, then a run of other text,
    // then a single leftover digit, point or minus. "factor1:   0.0025" becomes "factor", "1", ":
    // " and "0.0025", so the factor number is compared as text.
    static const std::regex token("-?[0-9]+\\.[0-9]+|[^0-9.-]+|[0-9.-]");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), token); it != std::sregex_iterator(); ++it)
        tokens.push_back(it->str());
    return tokens;
}

// The length test rules out a point standing alone, which the last alternative of the token
// pattern can produce.
bool is_decimal(const std::string& token) { return token.find('.') != std::string::npos && token.size() > 1; }

// The number as an integer count of its last printed digit, so that rounding shows as one step.
long long in_last_digits(const std::string& number) {
    // Dropping the point turns 1.00000000 into 100000000 and 0.99999999 into 99999999, one step
    // apart although every digit differs. The minus sign is kept, so opposite signs stay far
    // apart.
    std::string digits;
    for (char c : number)
        if (c != '.') digits += c;
    return std::atoll(digits.c_str());
}

// Equal except that a printed number may differ by one in its last digit (same digit count).
bool lines_agree(const std::string& actual, const std::string& expected) {
    const std::vector<std::string> a = tokens_of(actual), e = tokens_of(expected);
    if (a.size() != e.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == e[i]) continue;
        if (!is_decimal(a[i]) || !is_decimal(e[i])) return false;
        // Both numbers need the same count of decimals, or their last digits would stand for
        // different steps: 63.73331 and 63.733311 do not agree.
        if (a[i].size() - a[i].find('.') != e[i].size() - e[i].find('.')) return false;
        if (std::llabs(in_last_digits(a[i]) - in_last_digits(e[i])) > 1) return false;
    }
    return true;
}

TEST(LineComparison, AllowsOneStepInTheLastDigitOnly) {
    struct Case { const char* actual; const char* expected; bool agree; };
    const Case cases[] = {
        {"factor1:   0.0024884377, weighted:  0.00008710", "factor1:   0.0024884377, weighted:  0.00008710", true},
        {"factor1:   0.0024884378, weighted:  0.00008710", "factor1:   0.0024884377, weighted:  0.00008710", true},
        {"factor1:   0.0024884379, weighted:  0.00008710", "factor1:   0.0024884377, weighted:  0.00008710", false},
        {"factor4: [0.471994,63.733312]", "factor4: [0.471994,63.733311]", true},
        {"factor4: [0.471994,63.73331]", "factor4: [0.471994,63.733311]", false},
        {"factor5: [0.000000,202.187535]", "factor4: [0.000000,202.187535]", false},
        {"ZOMI =  1.00000000", "ZOMI =  0.99999999", true},
        {"ZOMI =  1.74100865", "ZOMI = -1.74100865", false},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_agree(c.actual, c.expected), c.agree) << c.actual << " | " << c.expected;
}

TEST(SampleOutputs, AgreeWithTheIndependentlyComputedOutputs) {
    for (const auto& pair : sample_pairs) {
        const std::vector<std::string> actual = lines_of(debug_output(pair));
        const std::vector<std::string> expected = lines_of(read_file(test_dir + "/expected/" + pair.coded + ".expected"));
        // Stops on a different line count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(actual.size(), expected.size()) << pair.coded;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_TRUE(lines_agree(actual[i], expected[i])) << pair.coded << "\n  got:      " << actual[i]
                                                             << "\n  expected: " << expected[i];
    }
}

// Stricter than the comparison above: a change of one step in a last digit passes there and fails
// here.
TEST(SampleOutputs, MatchTheGoldenOutputsExactly) {
    for (const auto& pair : sample_pairs) {
        EXPECT_EQ(debug_output(pair), read_file(test_dir + "/golden/" + pair.coded + ".golden")) << pair.coded;
    }
}

// 64-bit FNV-1a hash of a file's bytes, as 16 hexadecimal digits.
std::string fnv1a_hex(const std::string& bytes) {
    unsigned long long hash = 0xcbf29ce484222325ull;
    // Read as unsigned char, because a negative char would be sign-extended and flip the upper
    // bits of the hash.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminating zero; the format pads with zeros, so the width is the
    // same for small hashes.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", hash);
    return text;
}

TEST(SampleOutputs, FactorMapFilesMatchTheGoldenChecksums) {
    TempDir dir;
    const std::string prefix = dir.file("maps");
    const ProgramResult run = run_program(ZOMI_PATH, {"-f", prefix, sample_dir + "/astronaut.raw",
                                                      sample_dir + "/astronaut-q30.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The five lines are gathered into one string, so a single comparison covers the names, their
    // order and the hashes, and a failure shows them together.
    std::string checksums;
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "factor" + std::to_string(k);
        checksums += name + " " + fnv1a_hex(read_file(prefix + "." + name)) + "\n";
    }
    EXPECT_EQ(checksums, read_file(test_dir + "/golden/astronaut-q30.maps"));
}

// The score, from the last line of a run's output.
double score_of(const std::string& output) {
    // The score comes last because debug_output puts standard output after standard error. The
    // output must hold at least one line; atof skips the blanks after the equals sign.
    const std::vector<std::string> lines = lines_of(output);
    return std::atof(lines.back().substr(lines.back().find('=') + 1).c_str());
}

TEST(SampleOutputs, ScoreFallsWithTheCodingQuality) {
    const double q75 = score_of(debug_output(sample_pairs[0]));
    const double q30 = score_of(debug_output(sample_pairs[1]));
    const double q10 = score_of(debug_output(sample_pairs[2]));
    EXPECT_GT(q75, q30);
    EXPECT_GT(q30, q10);
    // 5.797 is the score of two identical pictures. The lower qualities are already known to score
    // less than q75, so testing the best one is enough.
    EXPECT_LT(q75, 5.797);
}

}  // namespace
