// The general odd butterfly over a run of positions, in each register width the machine has,
// against the plain butterfly applied position by position, bit for bit: runs of every length
// around the lane-block sizes, factors whose pairs span one and several blocks of pairs and
// whose output pairs do not fill the last pass of several outputs, complex inputs and inputs
// whose imaginary parts are +0 in some lanes only, in all, or all but a -0; each also with
// only the real parts of the outputs formed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dft_reference.h"
#include "general_run.h"
#include "general_run_avx2.h"
#include "general_run_avx512.h"
#include "kernel_state.h"
#include "plain_passes.h"

namespace {

enum class Imaginary { random, zero, zero_in_even_positions, zero_but_negative_zero };

template <class T>
using Butterfly = void (*)(const run_loops::GeneralRun<T>&);

struct Path {
    std::string name;
    Butterfly<double> doubles;
    Butterfly<float> floats;
    Butterfly<double> of(double) const { return doubles; }
    Butterfly<float> of(float) const { return floats; }
};

// The 16-byte path every target has and each wider one the processor has (elsewhere the widest
// path, as chosen for the processor).
std::vector<Path> paths() {
    std::vector<Path> all{{"16-byte", &run_loops::butterfly_general_run_base, &run_loops::butterfly_general_run_base}};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        all.push_back({"AVX2", &run_loops::butterfly_general_run_avx2, &run_loops::butterfly_general_run_avx2});
    }
    if (__builtin_cpu_supports("avx512f")) {
        all.push_back({"AVX-512", &run_loops::butterfly_general_run_avx512, &run_loops::butterfly_general_run_avx512});
    }
#else
    all.push_back({"widest", &run_loops::butterfly_general_run, &run_loops::butterfly_general_run});
#endif
    return all;
}

// Each path with all outputs and, when real_outputs_too, with the real parts alone.
template <class T>
void expect_run_matches_plain(int f, int count, Imaginary imaginary, int sign, std::uint32_t seed,
                              bool real_outputs_too = true) {
    const std::size_t elements = static_cast<std::size_t>(f) * static_cast<std::size_t>(count);
    Split<T> input = random_split<T>(elements, seed);
    for (std::size_t e = 0; e < elements; ++e) {
        const bool zero = imaginary == Imaginary::zero || imaginary == Imaginary::zero_but_negative_zero ||
                          (imaginary == Imaginary::zero_in_even_positions && e % count % 2 == 0);
        if (zero) input.im[e] = T(0);
    }
    if (imaginary == Imaginary::zero_but_negative_zero) input.im[elements / 2] = -T(0);

    // The plain butterfly at each position, with the kernel's own table.
    std::vector<T> work_re(f), work_im(f), cos_table(f), sin_table(f);
    KernelState<T> s;
    s.sign = sign;
    s.turn = T(2.0) * (sign < 0 ? -Precision<T>::pi : Precision<T>::pi);
    s.work_limit = f;
    s.work_re = work_re.data();
    s.work_im = work_im.data();
    s.cos_table = cos_table.data();
    s.sin_table = sin_table.data();
    ASSERT_TRUE(PlainPasses<T>::prepare_table(s, f));
    Split<T> plain = input;
    s.real = plain.re.data();
    s.imag = plain.im.data();
    s.cur_span = count;
    s.outer_span = static_cast<Pos>(f) * count;
    for (Pos pos = 1; pos <= count; ++pos) PlainPasses<T>::butterfly_general(s, pos, f);

    for (const Path& path : paths()) {
        for (const bool real_outputs : {false, true}) {
            if (real_outputs && !real_outputs_too) continue;
            Split<T> fast = input;
            std::vector<T> temp(run_loops::general_temp_elements<T>(f));
            const run_loops::GeneralRun<T> run{count, fast.re.data(), fast.im.data(), count, f,
                                               cos_table.data(), sin_table.data(), temp.data(), real_outputs};
            path.of(T())(run);
            const bool same = real_outputs ? same_bits(fast.re, plain.re) : same_bits(fast, plain);
            EXPECT_TRUE(same) << path.name << (real_outputs ? " (real parts only)" : "") << ": factor " << f << ", "
                              << count << " positions, inputs " << static_cast<int>(imaginary) << ", sign " << sign;
        }
    }
}

template <class T>
class GeneralRunLanes : public testing::Test {};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(GeneralRunLanes, Precisions);

TYPED_TEST(GeneralRunLanes, EveryRunLengthAroundTheLaneBlocks) {
    for (const int f : {7, 11, 13, 67}) {
        for (int count = 1; count <= 36; ++count) {
            expect_run_matches_plain<TypeParam>(f, count, Imaginary::random, 1, 100u + count);
            expect_run_matches_plain<TypeParam>(f, count, Imaginary::zero, -1, 200u + count);
        }
    }
}

TYPED_TEST(GeneralRunLanes, LargePrimesAndRealInputs) {
    for (const int f : {257, 1021, 2039}) {
        for (const int count : {1, 8, 19}) {
            for (const Imaginary imaginary : {Imaginary::random, Imaginary::zero, Imaginary::zero_in_even_positions,
                                              Imaginary::zero_but_negative_zero}) {
                // The real parts alone do not depend on which imaginary inputs are +0.
                const bool real_outputs_too = imaginary == Imaginary::random;
                expect_run_matches_plain<TypeParam>(f, count, imaginary, 1, 7u, real_outputs_too);
                expect_run_matches_plain<TypeParam>(f, count, imaginary, -1, 8u, real_outputs_too);
            }
        }
    }
}

}  // namespace
