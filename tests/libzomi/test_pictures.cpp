/*
 * Builds repeatable picture pairs, scores them through zomi_score and turns results into forms
 * that tests can compare. A seed fixes the reference, and a coding then derives the second picture
 * from it pixel by pixel. Scoring hands the library buffers owned by the returned FullResult, so
 * maps, ranges and status travel together. Results are then compared bit by bit or formatted as
 * the program's text. Nothing is shared between calls, so tests may run in any order.
 */
#include "test_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/temp_dir.h"

namespace {

// Deterministic pseudo-random numbers in [0, 1), the same on every platform.
class Noise {
public:
    explicit Noise(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the low 8 bits and divides the other 24 by 2^24, so the largest value stays just
        // below 1. A state of 0x80000000 gives 0.5.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    }

private:
    unsigned state_;
};

// Rounds first, then limits: 254.5 gives 255 and -3.2 gives 0. Without the limit, the cast would
// wrap 267 to 11.
std::uint8_t clamp_pixel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

const char* coding_name(Coding coding) {
    switch (coding) {
        case Coding::noise: return "noise";
        case Coding::blocks: return "blocks";
        case Coding::blur: return "blur";
        case Coding::shift: return "shift";
        case Coding::identical: return "identical";
    }
    // Reached only by a value outside the enumerators. With no default above, compilers can warn
    // when a new coding lacks a case.
    return "?";
}

Picture make_reference(int width, int height, unsigned seed) {
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height)};
    Noise noise(seed);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            double value = 110.0 + 50.0 * std::sin(c / 7.0 + seed) * std::cos(r / 5.0);
            // Integer division makes patches 11 wide and 13 high, bright where the patch indices
            // add up to a multiple of 3: column 11, row 26 gives 1 + 2 and is raised. With shading
            // of 60 to 160 and the texture, values stay below 254.
            if ((c / 11 + r / 13) % 3 == 0) value += 70.0;   // hard-edged patches
            value += 24.0 * noise.next();                     // texture
            picture.pixels[static_cast<size_t>(r) * width + c] = clamp_pixel(value);
        }
    }
    return picture;
}

Picture make_coded(const Picture& reference, Coding coding, int block, unsigned seed) {
    Picture coded = reference;
    const int w = reference.width;
    const int h = reference.height;
    auto at = [&](int r, int c) { return static_cast<double>(reference.pixels[static_cast<size_t>(r) * w + c]); };
    // The offset keeps the errors from repeating the texture sequence that make_reference draws
    // for the same seed.
    Noise noise(seed + 7);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            double value = at(r, c);
            switch (coding) {
                case Coding::noise: value += 9.0 * (noise.next() - 0.5); break;
                case Coding::blocks: {
                    // Top left corner of the pixel's block: with block 8, column 13 gives 8. The
                    // block size must be at least 1.
                    const int r0 = r / block * block, c0 = c / block * block;
                    double sum = 0.0;
                    int count = 0;
                    for (int i = r0; i < std::min(r0 + block, h); ++i)
                        for (int j = c0; j < std::min(c0 + block, w); ++j, ++count) sum += at(i, j);
                    const double mean = sum / count;
                    // Keeps a quarter of the deviation: 140 in a block of mean 100 becomes 110.
                    // The mean is taken from the reference, so pixels already coded do not affect
                    // it.
                    value = mean + (value - mean) / 4.0;
                    break;
                }
                case Coding::blur: {
                    double sum = 0.0;
                    int count = 0;
                    // The window is cut at the borders and count follows it, so a corner averages
                    // 4 pixels and an inner pixel 9.
                    for (int i = std::max(r - 1, 0); i <= std::min(r + 1, h - 1); ++i)
                        for (int j = std::max(c - 1, 0); j <= std::min(c + 1, w - 1); ++j, ++count) sum += at(i, j);
                    value = sum / count;
                    break;
                }
                case Coding::shift: value += 12.0; break;
                case Coding::identical: break;
            }
            coded.pixels[static_cast<size_t>(r) * w + c] = clamp_pixel(value);
        }
    }
    return coded;
}

Picture transposed(const Picture& picture) {
    Picture result{picture.height, picture.width, std::vector<std::uint8_t>(picture.pixels.size())};
    // A row of the result is picture.height long. In a 3 x 2 picture, row 0, column 2 moves from
    // index 2 to index 4.
    for (int r = 0; r < picture.height; ++r)
        for (int c = 0; c < picture.width; ++c)
            result.pixels[static_cast<size_t>(c) * picture.height + r] =
                picture.pixels[static_cast<size_t>(r) * picture.width + c];
    return result;
}

Picture sample_picture(const std::string& name) {
    const std::string bytes = read_file(std::string(SAMPLE_DIR) + "/" + name + ".raw");
    constexpr int side = 256;
    return Picture{side, side, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

FullResult score_with_maps(const zomi_picture& reference, const zomi_picture& coded, int block_size) {
    FullResult full;
    const size_t count = static_cast<size_t>(reference.width) * static_cast<size_t>(reference.height);
    zomi_options options = zomi_default_options();
    options.block_size = block_size;
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Buffers get their full size before their addresses are taken, since a later resize could
        // move them. Maps are packed whatever the stride of the pictures.
        full.maps[k].assign(count, -1.0);
        full.map_pictures[k].assign(count, 0x5a);
        options.factor_maps[k] = full.maps[k].data();
        options.map_pictures[k] = full.map_pictures[k].data();
    }
    full.status = zomi_score(&reference, &coded, &options, &full.result);
    return full;
}

bool same_bits(const zomi_result& a, const zomi_result& b) {
    // Compares bytes because == would call equal NaNs different and take 0.0 and -0.0 as the same.
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        if (!same(a.factors[k], b.factors[k]) || !same(a.weighted[k], b.weighted[k])) return false;
        if (!same(a.map_minimum[k], b.map_minimum[k]) || !same(a.map_maximum[k], b.map_maximum[k])) return false;
    }
    return same(a.score, b.score) && a.out_of_range == b.out_of_range;
}

std::string program_text(const zomi_result& result) {
    std::string text;
    char line[160];
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        std::snprintf(line, sizeof line, "factor%d: [%f,%f]\n", k + 1, result.map_minimum[k], result.map_maximum[k]);
        text += line;
        std::snprintf(line, sizeof line, "factor%d: %14.10f, weighted: %11.8f\n", k + 1, result.factors[k],
                      result.weighted[k]);
        text += line;
    }
    for (int k = 0; k < ZOMI_FACTOR_COUNT; ++k) {
        // Bit k stands for factor k + 1, so a value of 4 warns about factor 3 only.
        if ((result.out_of_range & (1u << k)) == 0) continue;
        // Tests compare this text character by character with the program's output, so wording and
        // number formats must match it exactly.
        std::snprintf(line, sizeof line, "Warning: the weighted factor%d (%f) is out of it design range.\n", k + 1,
                      result.weighted[k]);
        text += line;
    }
    std::snprintf(line, sizeof line, "ZOMI = %11.8f\n", result.score);
    return text + line;
}

void write_picture(const Picture& picture, const std::string& path) { write_file(path, picture.bytes()); }
