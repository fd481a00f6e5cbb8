// Luma of RGB samples: the integer BT.601 weights of JPEG's own colour conversion (16-bit fixed
// point, rounded), so that an RGB reference and its JPEG coding are compared like with like.
#pragma once

#include <cstdint>

namespace luma {
inline constexpr int fraction_bits = 16;
inline constexpr std::uint32_t red_weight = 19595;    // round(0.299 * 65536)
inline constexpr std::uint32_t green_weight = 38470;  // round(0.587 * 65536)
inline constexpr std::uint32_t blue_weight = 7471;    // round(0.114 * 65536)
inline constexpr std::uint32_t one_half = 1u << (fraction_bits - 1);
}  // namespace luma

// Y of one RGB sample; grey (R = G = B = v) gives v.
inline std::uint8_t rgb_luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((luma::red_weight * r + luma::green_weight * g + luma::blue_weight * b +
                                      luma::one_half) >> luma::fraction_bits);
}
