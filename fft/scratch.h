// The transform's scratch: the buffers kept between calls (shared by both precisions), the
// factor table of the current length and the error sink. fftn and its siblings use one
// process-wide scratch; the re-entrant entry points take theirs from the caller.
#pragma once

#include <cstddef>

#include "fft.h"

// Entries of the factor table; a length whose factor list needs more is refused.
inline constexpr int factor_table_size = 11;

// The factor list of the most recent kernel call that factored its length (calls of length 1
// leave it alone), kept apart from the factor table because the reordering overwrites that table.
struct FactorRecord {
    int count = 0;     // number of factors; 0 when that call refused its length
    int sq_count = 0;  // number of square factors on each side of the centre
    int factors[factor_table_size] = {};
};

struct FftScratch {
    unsigned work_bytes = 0;    // bytes in each of the four work arrays; 0 when none is held
    unsigned perm_entries = 0;  // entries of perm_table; 0 when none is held
    void* work_re = nullptr;    // real temporaries of the general odd butterfly and of the reordering
    void* work_im = nullptr;    // the matching imaginary temporaries
    void* cos_table = nullptr;  // cosines of the general odd factor last prepared
    void* sin_table = nullptr;  // the matching sines
    int* perm_table = nullptr;  // index table of the reordering
    void* line_block = nullptr;     // staging area of the fast traversal (lines copied side by side)
    std::size_t line_block_bytes = 0;  // its size; not part of the capacity the callers ask for
    int factor_table[factor_table_size] = {};  // the factors of the length being transformed
    FactorRecord last_factors;                  // see FactorRecord
    FftErrorSink error_sink = nullptr;          // where error lines go; null for standard error

    FftScratch() = default;
    FftScratch(const FftScratch&) = delete;
    FftScratch& operator=(const FftScratch&) = delete;
    ~FftScratch();
};

// The scratch of fftn, fftnf, fftradix and fftradixf.
extern FftScratch fft_scratch;
// Its factor record.
extern FactorRecord& last_factors;

// Grows `scratch` for a call whose elements take `element_size` bytes: the four work arrays to
// `work_limit` elements and perm_table to `perm_limit` entries when more is asked than is held,
// otherwise the limits become what is held. Returns false when a buffer could not be had.
bool grow_scratch(FftScratch& scratch, unsigned& work_limit, unsigned& perm_limit, unsigned element_size);

// Makes the staging area of `scratch` hold at least `bytes` bytes; returns it, or nullptr.
void* reserve_line_block(FftScratch& scratch, std::size_t bytes);

// Gives back every buffer of `scratch`; its factor record and error sink stay.
void release_scratch(FftScratch& scratch);
