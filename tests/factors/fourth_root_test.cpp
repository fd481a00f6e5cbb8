// The fast fourth root, in AVX2 and in AVX-512 registers, against std::pow, bit for bit: about 10^7
// values over the range of the covariances that pictures give and over every exponent, every binade
// boundary with its neighbours, exact fourth powers, subnormals, zeros, infinities and NaN; and its
// count of hard values.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factors/fourth_root.h"
#include "factors/luminance.h"

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The registers a fast root runs in: whether the processor has them, and the root over an array.
struct RootRegisters {
    const char* name;
    bool (*available)();
    long (*roots)(const double* values, double* roots, long count);
};

const RootRegisters root_registers[] = {{"avx2", fast_fourth_root_available, fast_fourth_roots},
                                        {"avx512", wide_fourth_root_available, wide_fourth_roots}};

// The fast roots of `values` against guarded_pow(|v|, 0.25) one by one; reports the first few
// values that differ and how many do.
::testing::AssertionResult registers_match_pow(const RootRegisters& registers, const std::vector<double>& values) {
    std::vector<double> roots(values.size());
    registers.roots(values.data(), roots.data(), static_cast<long>(values.size()));
    long mismatches = 0;
    std::ostringstream shown;
    shown.precision(17);
    for (size_t k = 0; k < values.size(); ++k) {
        const double expected = guarded_pow(std::fabs(values[k]), 0.25);
        if (bits(roots[k]) == bits(expected)) continue;
        if (++mismatches <= 5) shown << " x = " << values[k] << ": " << roots[k] << " instead of " << expected << ";";
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " of " << values.size() << " differ:" << shown.str();
}

class FourthRootTest : public ::testing::TestWithParam<RootRegisters> {
protected:
    void SetUp() override {
        if (!GetParam().available()) GTEST_SKIP() << "no " << GetParam().name << " registers with FMA on this processor";
    }
    ::testing::AssertionResult roots_match_pow(const std::vector<double>& values) const {
        return registers_match_pow(GetParam(), values);
    }
};

// The random sets hold 10^7 values in all (about a second, a few under the sanitizers).
constexpr size_t random_scale = 10;

// Log-uniform over 2^-60 to 2^40, which holds the covariances of pictures (error values from
// about 10^-6 to 10^4), with both signs: factor 4 passes |cov|.
TEST_P(FourthRootTest, EqualsPowOverTheRangeOfPictures) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-60.0, 40.0);
    std::vector<double> values(random_scale * 600'000 + 3);   // not a multiple of 4
    for (double& v : values) v = ((random() & 1) ? -1.0 : 1.0) * std::exp2(exponent(random));
    EXPECT_TRUE(roots_match_pow(values));
}

// Random fractions with every exponent of the doubles, and random bit patterns (every sign,
// exponent, subnormal, infinity and NaN).
TEST_P(FourthRootTest, EqualsPowOverEveryExponent) {
    std::mt19937_64 random(12);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    std::vector<double> values(random_scale * 300'000 + 1);
    for (double& v : values) v = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent(random));
    EXPECT_TRUE(roots_match_pow(values));
    for (double& v : values) v = std::bit_cast<double>(random());
    EXPECT_TRUE(roots_match_pow(values));
}

// Random fractions at the far ends, where the register root hands over to std::pow: exponents
// 950 to 1023 and -1074 to -950 of either sign.
TEST_P(FourthRootTest, EqualsPowAtTheExtremes) {
    std::mt19937_64 random(13);
    std::uniform_int_distribution<int> exponent(950, 1023);
    std::vector<double> values(random_scale * 100'000);
    for (double& v : values) {
        const double fraction = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
        v = std::ldexp(fraction, (random() & 1) ? exponent(random) : -exponent(random) - 51);
    }
    EXPECT_TRUE(roots_match_pow(values));
}

// Every power of two from the smallest subnormal to the largest binade, with its four nearest
// neighbours on each side: every binade boundary, those of the register range 2^-1000 and 2^1000
// and those near 1 among them.
TEST_P(FourthRootTest, EqualsPowAtEveryBinadeBoundary) {
    constexpr int neighbours = 4;
    std::vector<double> values;
    for (int e = -1074; e <= 1023; ++e) {
        const double boundary = std::ldexp(1.0, e);
        double below = boundary, above = boundary;
        values.push_back(boundary);
        for (int k = 0; k < neighbours; ++k) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            values.push_back(below);
            values.push_back(above);
        }
    }
    EXPECT_TRUE(roots_match_pow(values));
}

// Exact fourth powers (roots that are doubles: no rounding at all) over several binades.
TEST_P(FourthRootTest, EqualsPowOnExactFourthPowers) {
    std::vector<double> values;
    for (int scale : {-800, -64, 0, 64, 800}) {
        for (int k = 1; k <= 8192; ++k) {
            const double root = std::ldexp(static_cast<double>(k), scale / 4);
            values.push_back(root * root * root * root);
        }
    }
    EXPECT_TRUE(roots_match_pow(values));
}

// The special values, and how many of them are hard: zero has root 0 in the registers; every other
// value outside [2^-1000, 2^1000], a power-of-two root and NaN come from std::pow.
TEST_P(FourthRootTest, SpecialValuesAndTheirHardCount) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
    const double signalling_nan = std::numeric_limits<double>::signaling_NaN();
    const double subnormal_min = std::numeric_limits<double>::denorm_min();
    const double normal_min = std::numeric_limits<double>::min();
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> values;
        long hard;
    };
    const Case cases[] = {
        {{0.0, -0.0, 0.0}, 0},
        {{infinity, -infinity}, 2},
        {{quiet_nan, -quiet_nan, signalling_nan, std::bit_cast<double>(0x7ff8000000012345ull)}, 4},
        {{subnormal_min, -subnormal_min, normal_min - subnormal_min, normal_min, largest, -largest}, 6},
        {{0x1p-1001, 0x1p+1001, std::nextafter(0x1p-1000, 0.0), std::nextafter(0x1p+1000, infinity)}, 4},
        {{1.0, 16.0, 0x1p-1000, 0x1p+1000, 0.0625}, 5},   // roots 1, 2, 2^-250, 2^250, 1/2
        {{81.0, 3.0, 0.5, 1e-300, 1e300, 6561.0}, 0},      // none of these is near a midpoint
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(roots_match_pow(c.values));
        std::vector<double> roots(c.values.size());
        EXPECT_EQ(GetParam().roots(c.values.data(), roots.data(), static_cast<long>(c.values.size())), c.hard)
            << "hard values among " << c.values.size() << " starting with " << c.values[0];
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWidth, FourthRootTest, ::testing::ValuesIn(root_registers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
