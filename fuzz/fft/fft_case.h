// One fuzz case of the transform, decoded from arbitrary bytes: a front-end call (fftn or
// fftnf) with any dimension list, sign, scaling and data, or a direct kernel call (fftradix or
// fftradixf) with any work and permutation limits. Checks what must hold for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the case; returns an empty text when every check held, otherwise what went wrong.
std::string run_fft_case(const std::uint8_t* data, std::size_t size);
