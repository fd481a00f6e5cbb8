// A tiny built-in 5 x 7 bitmap font (digits, capital letters and a few signs) for the labels of
// the composite pictures, so that no font library is needed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;
inline constexpr int glyph_advance = 6;  // the glyph and one blank column

// The rows of a glyph, top row first; bit 4 of a row is its leftmost pixel.
using GlyphRows = std::array<std::uint8_t, glyph_height>;

// The glyph of `c` (lower-case letters as capitals); false for a character the font lacks.
bool glyph_of(char c, GlyphRows& rows);

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale square).
int text_width(std::string_view text, int scale);
