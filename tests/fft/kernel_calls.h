// Calls of the one-dimension kernels by element type, for the tests.
#pragma once

#include "dft_reference.h"
#include "fft.h"
#include "fft_internal.h"

// Overloading on the element type lets one typed test reach either precision's kernel; the
// arguments pass through unchanged and the kernel's result comes back as is.
inline int radix(Split<double>& d, int total, int length, int span, int sign, unsigned work, unsigned perm) {
    return fftradix(d.re.data(), d.im.data(), total, length, span, sign, work, perm);
}

inline int radix(Split<float>& d, int total, int length, int span, int sign, unsigned work, unsigned perm) {
    return fftradixf(d.re.data(), d.im.data(), total, length, span, sign, work, perm);
}

// Takes the same arguments as radix, so both can run on equal input and be compared bit for bit.
inline int radix_plain(Split<double>& d, int total, int length, int span, int sign, unsigned work, unsigned perm) {
    return fftradix_plain(d.re.data(), d.im.data(), total, length, span, sign, work, perm);
}

inline int radix_plain(Split<float>& d, int total, int length, int span, int sign, unsigned work, unsigned perm) {
    return fftradixf_plain(d.re.data(), d.im.data(), total, length, span, sign, work, perm);
}

template <class T>
const char* kernel_name() {
    // Only the element size decides, so any type not as wide as double gets the float name.
    return sizeof(T) == sizeof(double) ? "fftradix" : "fftradixf";
}

template <class T>
std::string out_of_memory_line() {
    // The std::string comes first because two character pointers cannot be added.
    return std::string("Error: ") + kernel_name<T>() + "() - insufficient memory.\n";
}

inline bool scratch_is_empty() {
    // Sizes and pointers must both be cleared: a stale count beside null arrays gives false.
    return fft_scratch.work_bytes == 0 && fft_scratch.perm_entries == 0 && fft_scratch.work_re == nullptr &&
           fft_scratch.work_im == nullptr && fft_scratch.cos_table == nullptr && fft_scratch.sin_table == nullptr &&
           fft_scratch.perm_table == nullptr && fft_scratch.line_block == nullptr;
}
