// Headerless grey bytes of the size given on the command line, used where they lie.
#include "decoders.h"
#include "messages.h"

std::string decode_raw(Bytes bytes, const std::string& name, int width, int height, Decoded& out) {
    const long long needed = static_cast<long long>(width) * height;
    if (static_cast<long long>(bytes.size()) != needed)
        return format_message(compare_msg::raw_length, name.c_str(), static_cast<long long>(bytes.size()), width, height,
                              needed);
    out.width = width;
    out.height = height;
    out.frames.assign(1, bytes.data());
    return {};
}
