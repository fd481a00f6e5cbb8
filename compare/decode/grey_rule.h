// The one rule that turns 8-bit RGB into the grey plane that is scored, and the two colour-difference
// planes that --chroma scores. Every decoder of a colour format, the Python module and README's
// conversion recipes use these: grey = 0.299 R + 0.587 G + 0.114 B rounded with halves up,
// computed exactly in integers; a grey pixel (R = G = B = v) gives v.
#pragma once

#include <cstdint>

namespace grey_rule {
inline constexpr std::uint32_t red = 299;      // thousandths of R, G and B in the grey value
inline constexpr std::uint32_t green = 587;
inline constexpr std::uint32_t blue = 114;
inline constexpr std::uint32_t scale = 1000;
// The colour differences of full-range BT.601 YCbCr (the one JPEG's JFIF uses), in millionths,
// centred on 128: Cb = 128 - 0.168736 R - 0.331264 G + 0.5 B, Cr = 128 + 0.5 R - 0.418688 G -
// 0.081312 B, rounded with halves up and 256 (pure blue, pure red) kept at 255.
inline constexpr std::int64_t chroma_scale = 1000000;
inline constexpr std::int64_t cb_red = -168736, cb_green = -331264, cb_blue = 500000;
inline constexpr std::int64_t cr_red = 500000, cr_green = -418688, cr_blue = -81312;
}  // namespace grey_rule

// floor((299 R + 587 G + 114 B + 500) / 1000).
inline std::uint8_t rgb_to_grey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((grey_rule::red * r + grey_rule::green * g + grey_rule::blue * b +
                                      grey_rule::scale / 2) / grey_rule::scale);
}

// One colour difference with weights in millionths: 128 + the weighted sum, rounded with halves up,
// at most 255 (the sum is never below -128 + 1, so no lower clamp is needed).
inline std::uint8_t rgb_to_difference(std::int64_t wr, std::int64_t wg, std::int64_t wb, std::uint8_t r,
                                      std::uint8_t g, std::uint8_t b) {
    const std::int64_t value = (wr * r + wg * g + wb * b + 128 * grey_rule::chroma_scale + grey_rule::chroma_scale / 2) /
                               grey_rule::chroma_scale;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// Cb and Cr of one RGB pixel.
inline std::uint8_t rgb_to_cb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return rgb_to_difference(grey_rule::cb_red, grey_rule::cb_green, grey_rule::cb_blue, r, g, b);
}
inline std::uint8_t rgb_to_cr(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return rgb_to_difference(grey_rule::cr_red, grey_rule::cr_green, grey_rule::cr_blue, r, g, b);
}
