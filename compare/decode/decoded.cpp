// The size check every decoder makes before allocating, and the one route from decoded samples to
// the planes that are scored.
#include "decoded.h"

#include <cstring>

#include "grey_rule.h"
#include "messages.h"

std::string check_declared_size(const std::string& name, long long width, long long height,
                                const DecodeLimits& limits) {
    if (width <= 0 || height <= 0) return format_message(compare_msg::zero_size, name.c_str(), width, height);
    // The sides are tested first, so the product is at most max_side squared and cannot overflow.
    // With the default limits 8192 x 8192 (67108864) just passes, while 16383 x 16383 (268402689)
    // passes the sides and fails the pixels.
    if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
        return format_message(compare_msg::too_large, name.c_str(), width, height, limits.max_side, limits.max_pixels);
    return {};
}

void make_single_frame(Decoded& out, int width, int height) {
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Taken after `pixels` has its final size: resizing it later could move the samples and leave
    // this pointer dangling.
    out.frames.assign(1, out.pixels.data());
}

void make_colour_frame(Decoded& out, int width, int height, bool chroma) {
    make_single_frame(out, width, height);
    out.colour = true;
    if (chroma) {
        out.cb.assign(out.pixels.size(), 0);
        out.cr.assign(out.pixels.size(), 0);
    }
}

// No bounds are checked here: `at + count` must stay within the planes already sized by
// make_single_frame or make_colour_frame.
void put_pixels(Decoded& out, std::size_t at, const std::uint8_t* samples, int channels, std::size_t count) {
    std::uint8_t* grey = out.pixels.data() + at;
    if (channels == 1) {
        std::memcpy(grey, samples, count);   // grey samples are the plane itself
        return;
    }
    if (channels < 3) {
        for (std::size_t i = 0; i < count; ++i, samples += channels) grey[i] = samples[0];
        return;
    }
    // Non-empty planes are the sign that chroma was asked for. Pure red (255, 0, 0) gives grey 76,
    // Cb 85 and Cr 255, clamped from 256.
    const bool chroma = !out.cb.empty();
    for (std::size_t i = 0; i < count; ++i, samples += channels) {
        grey[i] = rgb_to_grey(samples[0], samples[1], samples[2]);
        if (chroma) {
            out.cb[at + i] = rgb_to_cb(samples[0], samples[1], samples[2]);
            out.cr[at + i] = rgb_to_cr(samples[0], samples[1], samples[2]);
        }
    }
}
