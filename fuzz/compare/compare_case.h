// One fuzz case of zomi-compare's input side, decoded from arbitrary bytes. The first byte picks
// what the rest is: a picture file in any format (the format from its bytes), the same bytes as
// raw input of a size taken from the next two bytes, or a list of pairs. Checks what must hold
// whatever the bytes: a decoded picture has a size within the limits and every frame can be read
// whole; a refusal is one line naming the input; a list read back from its pairs gives the same
// pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the case; returns an empty text when every check held, otherwise what went wrong.
std::string run_compare_case(const std::uint8_t* data, std::size_t size);
