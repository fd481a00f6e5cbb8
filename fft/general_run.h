// The butterfly of a general odd factor f applied to a run of neighbouring positions at once:
// the positions are independent lines (or offsets of the faster dimensions), so they are
// carried side by side in SIMD lanes. Each position gets exactly the arithmetic of the plain
// butterfly: the same pair sums and differences, the same products, accumulated in the same
// order (increasing pair index) from the same starting values.
//
// The work is O(f) per output and position, O(f^2) per butterfly; lanes share every table
// load and index step, and the pair values of a block of pairs are reused from the first-level
// cache by every output.
#pragma once

#include <cstddef>

namespace run_loops {

using Count = std::ptrdiff_t;

// One run of the general butterfly. re/im point at the first position; rows of the butterfly
// lie `span` apart; positions 0 .. count - 1 are neighbours. cos_table/sin_table are indexed
// from 1 (entry t holds the cosine and sine of t times the factor's angle; entry f holds 1 and
// 0). temp holds general_temp_elements(f) elements. With real_outputs only the real parts of
// the outputs are written (with the bits of a full run) and the imaginary parts of the rows are
// left unspecified: for a last pass whose imaginary results are dropped.
template <class T>
struct GeneralRun {
    Count count;
    T* re;
    T* im;
    Count span;
    int f;
    const T* cos_table;
    const T* sin_table;
    T* temp;
    bool real_outputs = false;
};

// Bytes of the widest lane block: two registers of 64 bytes.
inline constexpr std::size_t general_block_bytes = 128;

// Elements of the temporary area that one run of factor f needs, whatever its length: the
// pairs and the partial sums of one lane block, its first row, the interleaved table, and room
// to start them on a boundary of the widest register (a register load across two cache lines
// costs two).
template <class T>
inline std::size_t general_temp_elements(int f) {
    const std::size_t lanes = general_block_bytes / sizeof(T);
    const std::size_t half = static_cast<std::size_t>((f - 1) / 2);
    return 8 * half * lanes + 2 * lanes + 2 * static_cast<std::size_t>(f) + general_block_bytes / sizeof(T);
}

// The butterfly over one run, in the widest registers the processor has.
void butterfly_general_run(const GeneralRun<double>& run);
void butterfly_general_run(const GeneralRun<float>& run);

// The same with the 16-byte registers every target has (for the tests of each path).
void butterfly_general_run_base(const GeneralRun<double>& run);
void butterfly_general_run_base(const GeneralRun<float>& run);

}  // namespace run_loops
