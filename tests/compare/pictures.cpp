/*
 * Builds synthetic pictures as strings of raw 8-bit samples, row by row, derives damaged versions
 * of them and puts PGM, PPM or Y4M headers in front. The strings carry no dimensions, so callers
 * must pass the width and height the samples were made with. Each call that needs noise seeds its
 * own generator, so no state passes from one call to the next. The remaining helpers run shell
 * commands, read back PGM output and compute checksums.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A small linear congruential generator: the same numbers everywhere.
struct Lcg {
    std::uint32_t state;
    std::uint32_t next() {
        // Relies on unsigned wrap-around, modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return state >> 8;
    }
};

std::uint8_t clip(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The sum can leave 0..255 at either end, so callers clip it. Each call draws one number from
// `noise`, which makes the order of the pixel loops part of the result.
int content(int x, int y, int width, int height, int channel, Lcg& noise) {
    const int gradient = (x * 160) / std::max(width, 1) + (y * 60) / std::max(height, 1);
    const int edge = (x > width / 3 && y < (2 * height) / 3) ? 40 : 0;
    const int texture = static_cast<int>(20.0 * std::sin(0.7 * x + 0.3 * y + channel) * std::cos(0.45 * y - 0.2 * x));
    return gradient + edge + texture + static_cast<int>(noise.next() % 9) - 4 + channel * 13;
}

}  // namespace

std::string textured_grey(int width, int height, unsigned seed) {
    std::string pixels(static_cast<std::size_t>(width) * height, '\0');
    Lcg noise{seed};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = static_cast<char>(clip(content(x, y, width, height, 0, noise)));
    return pixels;
}

std::string textured_rgb(int width, int height, unsigned seed) {
    std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
    Lcg noise{seed};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<char>(clip(content(x + 17 * c, y, width, height, c, noise)));
    return pixels;
}

std::string quantised(const std::string& grey, int step) {
    std::string out = grey;
    // Each value moves to the middle of its band: with step 24, 100 becomes 4 * 24 + 12 = 108.
    for (char& c : out) c = static_cast<char>(clip((static_cast<std::uint8_t>(c) / step) * step + step / 2));
    return out;
}

std::string with_noise(const std::string& grey, int amplitude, unsigned seed) {
    std::string out = grey;
    Lcg noise{seed};
    // Amplitude 12 takes the remainder by 25, 0..24, and shifts it to -12..12.
    for (char& c : out)
        c = static_cast<char>(clip(static_cast<std::uint8_t>(c) + static_cast<int>(noise.next() % (2 * amplitude + 1)) - amplitude));
    return out;
}

std::string blurred(const std::string& grey, int width, int height) {
    std::string out = grey;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= height || xx < 0 || xx >= width) continue;
                    sum += static_cast<std::uint8_t>(grey[static_cast<std::size_t>(yy) * width + xx]);
                    ++count;
                }
            // Rounds to nearest over the neighbours inside the picture: a corner has 4, so a sum
            // of 10 gives (10 + 2) / 4 = 3.
            out[static_cast<std::size_t>(y) * width + x] = static_cast<char>((sum + count / 2) / count);
        }
    return out;
}

std::string pgm_file(const std::string& grey, int width, int height) {
    return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + grey;
}

std::string ppm_file(const std::string& rgb, int width, int height) {
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + rgb;
}

std::string y4m_file(const std::string& frames, int width, int height, bool mono) {
    const std::size_t plane = static_cast<std::size_t>(width) * height;
    // Chroma sides round up for odd sizes: 5 x 3 needs two planes of 3 x 2, 12 bytes.
    const std::size_t chroma = mono ? 0 : 2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
    std::string file = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 Ip A1:1" +
                       (mono ? " Cmono" : " C420jpeg") + " XCOLORRANGE=FULL\n";
    // Leftover bytes shorter than a plane are not written.
    for (std::size_t at = 0; at + plane <= frames.size(); at += plane)
        file += "FRAME\n" + frames.substr(at, plane) + std::string(chroma, '\x80');
    return file;
}

ProgramResult shell(const std::string& command) { return run_program("/bin/sh", {"-e", "-c", command}); }

std::string quote(const std::string& word) {
    std::string quoted = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string pgm_pixels(const std::string& pgm) {
    // "P5", then width, height and maximum value separated by white space, then one white space.
    if (pgm.compare(0, 2, "P5") != 0) throw std::runtime_error("not a binary PGM");
    std::size_t at = 2;
    for (int field = 0; field < 3; ++field) {
        while (at < pgm.size() && std::isspace(static_cast<unsigned char>(pgm[at]))) ++at;
        while (at < pgm.size() && std::isdigit(static_cast<unsigned char>(pgm[at]))) ++at;
    }
    // Skips exactly one byte, since the first pixels may themselves look like white space.
    return pgm.substr(at + 1);
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit is set.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
