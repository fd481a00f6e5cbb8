// One fuzz case of zomi-compare's input side, decoded from arbitrary bytes. The first byte picks
// (in its low six bits) what the rest is, and whether the chroma planes and a JPEG's own channels
// are asked for (bits 7 and 6): a picture file in any format (the format from its bytes), the same bytes as
// raw input of a size taken from the next two bytes, or a list of pairs. Checks what must hold
// whatever the bytes: a decoded picture has a size within the limits and every frame (and its
// chroma planes, when asked for) can be read whole; a refusal is one line naming the input; a list read back from its pairs gives the same
// pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the case; returns an empty text when every check held, otherwise what went wrong.
std::string run_compare_case(const std::uint8_t* data, std::size_t size);
