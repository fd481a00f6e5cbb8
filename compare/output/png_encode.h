// PNG files encoded into memory with libpng: grey, RGB, or 8-bit palette pictures with an alpha
// per palette entry, with text chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PngKind { grey, rgb, palette };

struct PngText {
    std::string key;
    std::string value;
};

struct PngPicture {
    const std::uint8_t* pixels = nullptr;  // rows top first, packed: 1 byte a pixel (grey, palette) or 3 (rgb)
    int width = 0;
    int height = 0;
    PngKind kind = PngKind::grey;
    std::vector<std::uint8_t> palette;  // palette: 3 bytes an entry
    std::vector<std::uint8_t> alpha;    // palette: one alpha an entry (may be empty: opaque)
    std::vector<PngText> texts;
};

// Encodes the picture; false with libpng's message in `fault` after a libpng fault.
bool encode_png(const PngPicture& picture, std::vector<std::uint8_t>& bytes, std::string& fault);
