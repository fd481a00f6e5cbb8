// The transform's scratch buffers: growth, the staging area and release.
#include "scratch.h"

#include <cstdint>
#include <cstdlib>

// Holds the process-wide scratch and the functions that grow, reserve and free the malloc buffers
// of an FftScratch. The four work arrays share one byte size and are replaced together, while the
// permutation table and the staging area grow separately. Buffers stay allocated between calls
// until a release or the destructor frees them.
FftScratch fft_scratch;
FactorRecord& last_factors = fft_scratch.last_factors;

namespace {

// Replaces a buffer by a fresh one of `bytes` bytes; its old contents are not needed.
void renew(void*& buffer, std::size_t bytes) {
    // Freeing first keeps the old and new buffers from being held at the same time.
    std::free(buffer);
    buffer = std::malloc(bytes);
}

template <class Buffer>
void release(Buffer*& buffer) {
    if (buffer != nullptr) {
        std::free(buffer);
        buffer = nullptr;
    }
}

}  // namespace

FftScratch::~FftScratch() { release_scratch(*this); }

bool grow_scratch(FftScratch& scratch, unsigned& work_limit, unsigned& perm_limit, unsigned element_size) {
    // A request whose size in bytes does not fit the byte count cannot be served.
    if (work_limit > UINT32_MAX / element_size) return false;
    if (work_limit * element_size > scratch.work_bytes) {
        scratch.work_bytes = work_limit * element_size;
        renew(scratch.work_re, scratch.work_bytes);
        renew(scratch.work_im, scratch.work_bytes);
        renew(scratch.cos_table, scratch.work_bytes);
        renew(scratch.sin_table, scratch.work_bytes);
    } else {
        // The size is kept in bytes because both precisions share the arrays: 8000 bytes from a
        // call for 1000 doubles give a later float call a limit of 2000 elements.
        work_limit = scratch.work_bytes / element_size;
    }
    if (scratch.perm_entries < perm_limit) {
        std::free(scratch.perm_table);
        scratch.perm_table = static_cast<int*>(std::malloc(std::size_t{perm_limit} * sizeof(int)));
        scratch.perm_entries = perm_limit;
    } else {
        perm_limit = scratch.perm_entries;
    }
    return scratch.work_re != nullptr && scratch.work_im != nullptr && scratch.cos_table != nullptr &&
           scratch.sin_table != nullptr && scratch.perm_table != nullptr;
}

void* reserve_line_block(FftScratch& scratch, std::size_t bytes) {
    if (bytes > scratch.line_block_bytes) {
        renew(scratch.line_block, bytes);
        // Recording 0 after a failed allocation makes the next nonzero request try again.
        scratch.line_block_bytes = scratch.line_block == nullptr ? 0 : bytes;
    }
    return scratch.line_block;
}

// Sizes go to zero along with the pointers, so the next grow allocates afresh and a second release
// frees nothing.
void release_scratch(FftScratch& scratch) {
    scratch.perm_entries = 0;
    scratch.work_bytes = 0;
    release(scratch.work_re);
    release(scratch.work_im);
    release(scratch.cos_table);
    release(scratch.sin_table);
    release(scratch.perm_table);
    release(scratch.line_block);
    scratch.line_block_bytes = 0;
}

void fftrelease() { release_scratch(fft_scratch); }
