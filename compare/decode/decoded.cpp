#include "decoded.h"

#include "messages.h"

std::string check_declared_size(const std::string& name, long long width, long long height,
                                const DecodeLimits& limits) {
    if (width <= 0 || height <= 0) return format_message(compare_msg::zero_size, name.c_str(), width, height);
    if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels)
        return format_message(compare_msg::too_large, name.c_str(), width, height, limits.max_side, limits.max_pixels);
    return {};
}

void make_single_frame(Decoded& out, int width, int height) {
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    out.frames.assign(1, out.pixels.data());
}
