#include "scratch.h"

#include <cstdint>
#include <cstdlib>

#include "fft.h"

FftScratch fft_scratch;
int factor_table[factor_table_size];
FactorRecord last_factors;

namespace {

// Replaces a buffer by a fresh one of `bytes` bytes; its old contents are not needed.
void renew(void*& buffer, std::size_t bytes) {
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

bool grow_scratch(unsigned& work_limit, unsigned& perm_limit, unsigned element_size) {
    // A request whose size in bytes does not fit the byte count cannot be served.
    if (work_limit > UINT32_MAX / element_size) return false;
    if (work_limit * element_size > fft_scratch.work_bytes) {
        fft_scratch.work_bytes = work_limit * element_size;
        renew(fft_scratch.work_re, fft_scratch.work_bytes);
        renew(fft_scratch.work_im, fft_scratch.work_bytes);
        renew(fft_scratch.cos_table, fft_scratch.work_bytes);
        renew(fft_scratch.sin_table, fft_scratch.work_bytes);
    } else {
        work_limit = fft_scratch.work_bytes / element_size;
    }
    if (fft_scratch.perm_entries < perm_limit) {
        std::free(fft_scratch.perm_table);
        fft_scratch.perm_table = static_cast<int*>(std::malloc(std::size_t{perm_limit} * sizeof(int)));
        fft_scratch.perm_entries = perm_limit;
    } else {
        perm_limit = fft_scratch.perm_entries;
    }
    return fft_scratch.work_re != nullptr && fft_scratch.work_im != nullptr && fft_scratch.cos_table != nullptr &&
           fft_scratch.sin_table != nullptr && fft_scratch.perm_table != nullptr;
}

void* reserve_line_block(std::size_t bytes) {
    if (bytes > fft_scratch.line_block_bytes) {
        renew(fft_scratch.line_block, bytes);
        fft_scratch.line_block_bytes = fft_scratch.line_block == nullptr ? 0 : bytes;
    }
    return fft_scratch.line_block;
}

void fftrelease() {
    fft_scratch.perm_entries = 0;
    fft_scratch.work_bytes = 0;
    release(fft_scratch.work_re);
    release(fft_scratch.work_im);
    release(fft_scratch.cos_table);
    release(fft_scratch.sin_table);
    release(fft_scratch.perm_table);
    release(fft_scratch.line_block);
    fft_scratch.line_block_bytes = 0;
}
