// A decoded input: the grey plane of each of its frames (and, when asked, the colour-difference
// planes of a colour picture), and the notes its decoder made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The largest picture any decoder accepts, checked against the declared size before anything is
// allocated for the pixels. `max_pixels` is one picture's share of the --max-pixels budget.
struct DecodeLimits {
    int max_side = 16383;               // pixels per side
    long long max_pixels = 1LL << 26;   // width x height
};

// The --max-pixels budget when none is given (8192 x 8192): with J workers, each picture may
// declare at most 1/J of it.
inline constexpr long long default_pixel_budget = 1LL << 26;

// Bytes per pixel of a picture's share of the budget that a library may hold beyond the output
// planes (libjxl's working memory is capped at this, beside a fixed allowance).
inline constexpr long long working_bytes_per_pixel = 8;

// What the reader is told beyond the bytes themselves.
struct ReadSettings {
    int raw_width = 0;    // --size WxH: headerless inputs are raw bytes of this size (0: not given)
    int raw_height = 0;
    bool raw = false;     // --raw: every input is raw bytes of --size, whatever its first bytes
    bool chroma = false;  // --chroma: keep a colour picture's Cb and Cr planes
    bool jpeg_y = false;  // --jpeg-y: a colour JPEG's own Y, Cb and Cr channels instead of the grey rule
    DecodeLimits limits;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;         // owned grey planes, frame after frame (may be empty)
    std::vector<const std::uint8_t*> frames;  // start of each frame's packed width x height plane,
                                              // in `pixels` or in the decoded bytes themselves
    std::vector<std::string> notes;           // remarks for standard error (alpha ignored)
    bool sequence = false;                    // a video format (Y4M), even with one frame
    std::string luma_range;                   // a Y4M's: "limited" (expanded to full) or "full"
    bool colour = false;                      // a colour picture (made grey by the grey rule, or a
                                              // Y4M with Cb and Cr planes)
    bool jpeg_y = false;                      // grey is a colour JPEG's own Y channel (--jpeg-y)
    std::vector<std::uint8_t> cb, cr;         // with ReadSettings::chroma and a colour picture:
                                              // its colour-difference planes, frame after frame
    int chroma_width = 0;                     // of each of those planes: a Y4M's subsampled size;
    int chroma_height = 0;                    // 0 for width x height
};

using Bytes = std::span<const std::uint8_t>;

// Checks a declared size against the limits; empty on success, else the message naming `name`.
std::string check_declared_size(const std::string& name, long long width, long long height, const DecodeLimits& limits);

// Makes `out` one owned frame of width x height (pixels sized, frames pointing at them).
void make_single_frame(Decoded& out, int width, int height);

// Makes `out` one owned frame of a colour picture: marked colour, with Cb and Cr planes when `chroma`.
void make_colour_frame(Decoded& out, int width, int height, bool chroma);

// Writes `count` pixels of `channels` interleaved samples (1 or 2: grey first; 3 or 4: R, G, B
// first) into the single frame of `out` from pixel `at` on: grey by the grey rule, and Cb and Cr
// when `out` keeps them. A sample after the grey or RGB ones (alpha) is skipped.
void put_pixels(Decoded& out, std::size_t at, const std::uint8_t* samples, int channels, std::size_t count);
