// The staging transposes of the fast traversal: 4 x 4 blocks in vector registers where the
// processor has them, one element per move otherwise.
#include "transpose_lines.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tile_staging {
namespace {

// Elements of each line moved per sweep over the lines: a run of whole cache lines of each line,
// which the prefetchers follow, while the pieces of all lines of a tile and the tile rows they
// fill stay within the first-level cache together. Pieces of 8 elements made the sweeps over the
// lines four to eight times as many and the staging slower.
constexpr Count chunk = 64;
constexpr Count block = 4;

template <class T>
void scalar_range(Count j0, Count j1, Count w0, Count w1, Count n, Count width, T* lines, T* tile, bool to_tile) {
    for (Count w = w0; w < w1; ++w) {
        T* line = lines + w * n;
        for (Count j = j0; j < j1; ++j) {
            if (to_tile) {
                tile[j * width + w] = line[j];
            } else {
                line[j] = tile[j * width + w];
            }
        }
    }
}

template <class T>
void scalar_transpose(Count n, Count width, T* lines, T* tile, bool to_tile) {
    for (Count j0 = 0; j0 < n; j0 += chunk) scalar_range(j0, std::min(n, j0 + chunk), 0, width, n, width, lines, tile, to_tile);
}

#if defined(__x86_64__)

#define STAGING_AVX_TARGET __attribute__((target("avx")))

// Transposes the 4 x 4 block of rows from[r * from_stride .. + 3] into to[c * to_stride .. + 3].
STAGING_AVX_TARGET inline void block_4x4(const double* from, Count from_stride, double* to, Count to_stride) {
    const __m256d r0 = _mm256_loadu_pd(from);
    const __m256d r1 = _mm256_loadu_pd(from + from_stride);
    const __m256d r2 = _mm256_loadu_pd(from + 2 * from_stride);
    const __m256d r3 = _mm256_loadu_pd(from + 3 * from_stride);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);   // r0[0] r1[0] r0[2] r1[2]
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);   // r0[1] r1[1] r0[3] r1[3]
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    _mm256_storeu_pd(to, _mm256_permute2f128_pd(t0, t2, 0x20));
    _mm256_storeu_pd(to + to_stride, _mm256_permute2f128_pd(t1, t3, 0x20));
    _mm256_storeu_pd(to + 2 * to_stride, _mm256_permute2f128_pd(t0, t2, 0x31));
    _mm256_storeu_pd(to + 3 * to_stride, _mm256_permute2f128_pd(t1, t3, 0x31));
}

// The same for floats in 16-byte registers, which every x86-64 processor has.
inline void block_4x4(const float* from, Count from_stride, float* to, Count to_stride) {
    __m128 r0 = _mm_loadu_ps(from);
    __m128 r1 = _mm_loadu_ps(from + from_stride);
    __m128 r2 = _mm_loadu_ps(from + 2 * from_stride);
    __m128 r3 = _mm_loadu_ps(from + 3 * from_stride);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(to, r0);
    _mm_storeu_ps(to + to_stride, r1);
    _mm_storeu_ps(to + 2 * to_stride, r2);
    _mm_storeu_ps(to + 3 * to_stride, r3);
}

// Whole 4 x 4 blocks where the lines and the chunk allow them, single elements at the edges; the
// sweep order of the scalar path (a chunk of every line, then the next chunk).
template <class T>
inline void blocked_transpose(Count n, Count width, T* lines, T* tile, bool to_tile) {
    const Count whole_width = width - width % block;
    for (Count j0 = 0; j0 < n; j0 += chunk) {
        const Count j1 = std::min(n, j0 + chunk);
        const Count blocked_end = j0 + (j1 - j0) / block * block;
        for (Count w = 0; w < whole_width; w += block) {
            for (Count j = j0; j < blocked_end; j += block) {
                T* line_part = lines + w * n + j;
                T* tile_part = tile + j * width + w;
                if (to_tile) {
                    block_4x4(line_part, n, tile_part, width);
                } else {
                    block_4x4(tile_part, width, line_part, n);
                }
            }
        }
        scalar_range(blocked_end, j1, 0, whole_width, n, width, lines, tile, to_tile);
        scalar_range(j0, j1, whole_width, width, n, width, lines, tile, to_tile);
    }
}

// The double path with everything inlined into one function compiled for AVX.
STAGING_AVX_TARGET __attribute__((flatten)) void blocked_transpose_avx(Count n, Count width, double* lines,
                                                                       double* tile, bool to_tile) {
    blocked_transpose(n, width, lines, tile, to_tile);
}

bool have_avx() {
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}

#endif

}  // namespace

void transpose_lines(Count n, Count width, double* lines, double* tile, bool to_tile) {
#if defined(__x86_64__)
    if (have_avx()) {
        blocked_transpose_avx(n, width, lines, tile, to_tile);
        return;
    }
#endif
    scalar_transpose(n, width, lines, tile, to_tile);
}

void transpose_lines(Count n, Count width, float* lines, float* tile, bool to_tile) {
#if defined(__x86_64__)
    blocked_transpose(n, width, lines, tile, to_tile);
#else
    scalar_transpose(n, width, lines, tile, to_tile);
#endif
}

void transpose_lines_scalar(Count n, Count width, double* lines, double* tile, bool to_tile) {
    scalar_transpose(n, width, lines, tile, to_tile);
}

void transpose_lines_scalar(Count n, Count width, float* lines, float* tile, bool to_tile) {
    scalar_transpose(n, width, lines, tile, to_tile);
}

}  // namespace tile_staging
