// Pictures for the library's tests: generated references and codings of several kinds, the
// sample files, and a call of zomi_score with every map asked for.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zomi.h"

// A packed 8-bit grey picture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    zomi_picture view() const { return zomi_picture{pixels.data(), width, height, 0}; }
    std::string bytes() const { return std::string(pixels.begin(), pixels.end()); }
};

// How a generated coded picture differs from its reference.
enum class Coding {
    noise,        // small random errors at every pixel
    blocks,       // each block of the grid flattened towards its mean (blocking)
    blur,         // a 3 x 3 box blur (lost detail near edges)
    shift,        // every pixel 12 brighter, held at 255
    identical,    // no change
};

const char* coding_name(Coding coding);

// A reproducible reference picture: smooth shading, a few hard edges and texture.
Picture make_reference(int width, int height, unsigned seed);

// `reference` after the given coding; `block` is the grid of the blocks coding.
Picture make_coded(const Picture& reference, Coding coding, int block, unsigned seed);

// A picture with rows and columns swapped.
Picture transposed(const Picture& picture);

// A sample picture of data/ (256 x 256).
Picture sample_picture(const std::string& name);

// Everything one call gives: the result and every map in both forms.
struct FullResult {
    zomi_status status = ZOMI_OK;
    zomi_result result{};
    std::array<std::vector<double>, ZOMI_FACTOR_COUNT> maps;
    std::array<std::vector<std::uint8_t>, ZOMI_FACTOR_COUNT> map_pictures;
};

// Scores the pair with every map asked for.
FullResult score_with_maps(const zomi_picture& reference, const zomi_picture& coded, int block_size);

// True when every number of the two results has the same bits (NaNs included) and the same bits are set.
bool same_bits(const zomi_result& a, const zomi_result& b);

// What `zomi -d 2` prints for a result (standard error, then standard output): for each factor
// its range line and factor line, the range warnings, then the score line.
std::string program_text(const zomi_result& result);

// Writes a picture as a raw file.
void write_picture(const Picture& picture, const std::string& path);
