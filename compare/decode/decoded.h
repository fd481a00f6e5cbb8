// A decoded input: the luma plane of each of its frames, and the notes its decoder made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The largest picture any decoder accepts, checked against the declared size before anything is
// allocated for the pixels.
struct DecodeLimits {
    int max_side = 16383;               // pixels per side
    long long max_pixels = 1LL << 28;   // width x height
};

// What the reader is told beyond the bytes themselves.
struct ReadSettings {
    int raw_width = 0;   // --size WxH: every input is raw bytes of this size (0: not given)
    int raw_height = 0;
    DecodeLimits limits;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;         // owned luma planes, frame after frame (may be empty)
    std::vector<const std::uint8_t*> frames;  // start of each frame's packed width x height plane,
                                              // in `pixels` or in the decoded bytes themselves
    std::vector<std::string> notes;           // remarks for standard error (alpha ignored)
    bool sequence = false;                    // a video format (Y4M), even with one frame
};

using Bytes = std::span<const std::uint8_t>;

// Checks a declared size against the limits; empty on success, else the message naming `name`.
std::string check_declared_size(const std::string& name, long long width, long long height, const DecodeLimits& limits);

// Makes `out` one owned frame of width x height (pixels sized, frames pointing at them).
void make_single_frame(Decoded& out, int width, int height);
