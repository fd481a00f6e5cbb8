// The passes of the fast traversal in each register width (the one chosen for the processor and
// the length, and the 16-byte one every target has) against the plain traversal, bit for bit, on one dimension laid
// out as a tile: `columns` neighbouring offsets that share each rotation, so that every run loop
// covers whole vectors, partial vectors and single elements. The lengths take every pass (factors
// 2, 3, 4 and 5 rotated and unrotated, the rotation stage, general odd factors, square and
// square-free centres), both signs, both precisions.
#include <gtest/gtest.h>

#include <vector>

#include "dft_reference.h"
#include "fast_passes.h"
#include "radix_driver.h"
#include "reorder.h"
#include "scratch.h"

namespace {

template <class T>
using Passes = PassEnd (*)(KernelState<T>&, Pos);

// One kernel call on `data` (length n, `columns` offsets of a faster dimension), passes by
// `passes` or, when null, the plain traversal's; then the reordering.
template <class T>
int transform(Split<T>& data, int n, int columns, int sign, Passes<T> passes) {
    const int total = n * columns;
    const unsigned limit = static_cast<unsigned>(n);
    const KernelCall<T> call{data.re.data(), data.im.data(), total, n, total, sign, limit, limit, &fft_scratch,
                             nullptr};
    if (passes == nullptr) return run_kernel(call, [](KernelState<T>& s) { return plain_transform(s); });
    return run_kernel(call, [passes](KernelState<T>& s) {
        std::vector<T> temp(FastPasses<T>::general_temp_need(s) + 1);
        s.run_temp = temp.data();
        if (passes(s, s.step) == PassEnd::out_of_memory) return KernelFailure::out_of_memory;
        return reorder(s) ? KernelFailure::none : KernelFailure::out_of_memory;
    });
}

template <class T>
class FastPassWidths : public testing::Test {
protected:
    void TearDown() override { fftrelease(); }
};

using Precisions = testing::Types<double, float>;
TYPED_TEST_SUITE(FastPassWidths, Precisions);

TYPED_TEST(FastPassWidths, EachWidthMatchesThePlainPasses) {
    using T = TypeParam;
    const std::vector<Passes<T>> paths = {static_cast<Passes<T>>(&fast_passes_widest),
                                          static_cast<Passes<T>>(&fast_passes_base)};
    // 1080 = 2^3 3^3 5 and 1920 = 2^7 3 5: the passes of a video frame's two sides.
    // 256 and 512 have more factors of two than the AVX2 passes take.
    const int lengths[] = {2, 3, 4, 5, 7, 8, 9, 12, 16, 25, 30, 45, 60, 64, 77, 120, 135, 240, 256, 512, 1080, 1920};
    const int column_counts[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 32};
    std::uint32_t seed = 1;
    for (const int n : lengths) {
        for (const int columns : column_counts) {
            if (static_cast<long long>(n) * columns > 20000) continue;
            for (const int sign : {1, -1}) {
                const Split<T> input = random_split<T>(static_cast<std::size_t>(n) * columns, seed++);
                Split<T> plain = input;
                ASSERT_EQ(transform<T>(plain, n, columns, sign, nullptr), 0);
                for (std::size_t path = 0; path < paths.size(); ++path) {
                    Split<T> fast = input;
                    ASSERT_EQ(transform<T>(fast, n, columns, sign, paths[path]), 0);
                    EXPECT_TRUE(same_bits(fast, plain))
                        << "length " << n << ", " << columns << " columns, sign " << sign << ", path " << path;
                }
            }
        }
    }
}

}  // namespace
