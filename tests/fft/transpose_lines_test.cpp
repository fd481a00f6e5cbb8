// The staging transposes of the fast traversal, each path against the definition
// tile[j * width + w] = lines[w * n + j], both ways, for lines and widths around the 4 x 4 blocks
// and the chunks of 64 elements moved per sweep, with values whose every bit counts (NaN
// payloads, -0).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "transpose_lines.h"

namespace {

using tile_staging::Count;

template <class T>
using Path = void (*)(Count, Count, T*, T*, bool);

template <class T>
std::vector<Path<T>> paths() {
    return {static_cast<Path<T>>(&tile_staging::transpose_lines),
            static_cast<Path<T>>(&tile_staging::transpose_lines_scalar)};
}

// Distinct bit patterns, a NaN with a payload and a negative zero among them.
template <class T>
std::vector<T> patterned(std::size_t count, std::uint32_t seed) {
    std::vector<T> values(count);
    std::uint32_t state = seed;
    for (std::size_t e = 0; e < count; ++e) {
        state = state * 1664525u + 1013904223u;
        values[e] = static_cast<T>(state) / T(4096) - T(e);
    }
    if (count > 2) {
        values[1] = -T(0);
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        const Bits nan_bits = sizeof(T) == 8 ? Bits(0x7ff4000000000123ull) : Bits(0x7fa00123u);
        std::memcpy(&values[count - 1], &nan_bits, sizeof(T));
    }
    return values;
}

template <class T>
void expect_paths_match_definition() {
    const Count lengths[] = {1, 3, 4, 5, 8, 11, 12, 16, 19, 36, 63, 64, 65, 67, 130, 200};
    const Count widths[] = {2, 3, 4, 5, 7, 8, 9, 16, 31, 32};
    for (const Count n : lengths) {
        for (const Count width : widths) {
            const std::size_t count = static_cast<std::size_t>(n * width);
            const std::vector<T> lines = patterned<T>(count, static_cast<std::uint32_t>(n * 100 + width));
            std::vector<T> expected_tile(count);
            for (Count w = 0; w < width; ++w) {
                for (Count j = 0; j < n; ++j) expected_tile[j * width + w] = lines[w * n + j];
            }
            for (const Path<T> path : paths<T>()) {
                std::vector<T> from = lines;
                std::vector<T> tile(count, T(7));
                path(n, width, from.data(), tile.data(), true);
                EXPECT_EQ(0, std::memcmp(tile.data(), expected_tile.data(), count * sizeof(T)))
                    << "to the tile, n " << n << " width " << width;
                std::vector<T> back(count, T(7));
                path(n, width, back.data(), tile.data(), false);
                EXPECT_EQ(0, std::memcmp(back.data(), lines.data(), count * sizeof(T)))
                    << "from the tile, n " << n << " width " << width;
            }
        }
    }
}

TEST(TransposeLines, EveryPathMovesEveryBitBothWaysDouble) { expect_paths_match_definition<double>(); }
TEST(TransposeLines, EveryPathMovesEveryBitBothWaysFloat) { expect_paths_match_definition<float>(); }

}  // namespace
